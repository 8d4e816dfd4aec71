/*
 * Translates a data-file name in the "names" context, or returns it as it is when there is no
 * application.
 */
#include "ui/DataNames.h"

#include "toolkit/SApplication.h"

std::wstring translatedDataName(const std::wstring& name)
{
    const SApplication* app = SApplication::instance();
    return app != nullptr ? app->translate(name, kDataNamesContext) : name;
}
