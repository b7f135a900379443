#include "business/templates/column_settings.h"
#include "runtime/app/classregistry.h"
#include "runtime/ui/datawindow.h"

// The library registers its classes and functions in one place; each area of
// the library hands its own part.
namespace bizcore {
void registerStock(rt::Registrar& r);
void registerTemplates(rt::Registrar& r);
void registerMasterdata(rt::Registrar& r);
void registerDelivery(rt::Registrar& r);
void registerDocuments(rt::Registrar& r);
void registerSuppliers(rt::Registrar& r);
void registerStockWindows(rt::Registrar& r);
void registerAccounts(rt::Registrar& r);
void registerMenus(rt::Registrar& r);
void registerTill(rt::Registrar& r);
void registerTillDialogs(rt::Registrar& r);
void registerDeliveryList(rt::Registrar& r);
void registerOrders(rt::Registrar& r);
void registerDevices(rt::Registrar& r);
void registerReports(rt::Registrar& r);
void registerPurchases(rt::Registrar& r);
} // namespace bizcore

TARVO_REGISTER(r)
{
    bizcore::registerStock(r);
    bizcore::registerTemplates(r);
    bizcore::registerMasterdata(r);
    bizcore::registerDelivery(r);
    bizcore::registerDocuments(r);
    bizcore::registerSuppliers(r);
    bizcore::registerStockWindows(r);
    bizcore::registerAccounts(r);
    bizcore::registerMenus(r);
    bizcore::registerTill(r);
    bizcore::registerTillDialogs(r);
    bizcore::registerDeliveryList(r);
    bizcore::registerOrders(r);
    bizcore::registerDevices(r);
    bizcore::registerReports(r);
    bizcore::registerPurchases(r);
    // Every grid shows its document numbers whole, as long as the
    // numbering options make them.
    rt::DataWindow::setLayoutTaken([](rt::DataStore& grid) { bizcore::fitNumberColumns(grid); });
}
