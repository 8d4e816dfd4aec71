#pragma once

#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "toolkit/AppNamedIds.h"
#include "toolkit/FileResourceProvider.h"
#include "toolkit/SApplication.h"
#include "toolkit/StandardWidgets.h"
#include "ui/widgets/CustomWidgets.h"

// The toolkit application as mousecfg sets it up, on the project's own
// resource package: standard and custom widgets, named ids, the system
// resources and the UI definitions. Call under ASSERT_NO_FATAL_FAILURE.
inline void startProjectApplication(std::unique_ptr<SApplication>& app)
{
    app = std::make_unique<SApplication>(L"UIHOST", &registerStandardWidgets);
    registerCustomWidgets(*app);
    ASSERT_TRUE(app->registerNamedIds(appNamedIdTable()));
    ASSERT_TRUE(app->loadSystemResources());
    auto provider = std::make_shared<FileResourceProvider>();
    ASSERT_TRUE(provider->init(QStringLiteral(MOUSECFG_SOURCE_DIR "/uires")));
    app->addResourceProvider(provider);
    ASSERT_TRUE(app->loadUiDefinitions(L"uidef:xml_init"));
}
