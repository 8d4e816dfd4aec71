/*
 * Registers the program's own widget classes with the application and gives three of them
 * accessibility descriptions.
 */
#include "ui/widgets/CustomWidgets.h"

#include "ui/widgets/AccessibleCoordButtonImage.h"
#include "ui/widgets/CoordButtonImage.h"
#include "ui/widgets/SAnimImg.h"
#include "ui/widgets/SCheckBoxEx.h"
#include "ui/widgets/SEditEx.h"
#include "ui/widgets/SRenameEdit.h"
#include "ui/widgets/SRadioBoxEx.h"
#include "ui/widgets/SSImage.h"
#include "ui/widgets/STabCtrl2.h"
#include "ui/widgets/STabPage2.h"

#include "toolkit/Accessible.h"
#include "toolkit/SApplication.h"

void registerCustomWidgets(SApplication& app)
{
    app.registerWindowClass<CoordButtonImage>();
    app.registerWindowClass<STabPage2>();
    app.registerWindowClass<STabCtrl2>();
    app.registerWindowClass<SAnimImg>();
    app.registerWindowClass<SEditEx>();
    app.registerWindowClass<SRenameEdit>();
    app.registerWindowClass<SSImage>();
    app.registerWindowClass<SRadioBoxEx>();
    app.registerWindowClass<SCheckBoxEx>();

    using Role = QAccessible::Role;
    using NamedBy = AccessibleClass::NamedBy;
    // Only the picture gets a factory, which exposes each button as a child. The other two are
    // described by role and naming alone: SSImage is named by its label and SAnimImg by its own
    // text.
    registerAccessibleClass(CoordButtonImage::kClassTag, {Role::Graphic, NamedBy::Label},
                            &makeAccessibleCoordButtonImage);
    registerAccessibleClass(SSImage::kClassTag, {Role::ColorChooser, NamedBy::Label});
    registerAccessibleClass(SAnimImg::kClassTag, {Role::Graphic, NamedBy::OwnText});
}
