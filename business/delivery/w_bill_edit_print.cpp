// Printing of the delivery-note editor: the saved note through the document
// print pipeline, configured in delivery_print.cpp.
#include "business/delivery/delivery_print.h"
#include "business/delivery/w_bill_edit.h"

#include "runtime/ui/controls.h"
#include "runtime/ui/datawindow.h"

// 1 when the note printed and was marked printed; 0 otherwise (no template
// chosen, only previewed, a missing or broken template, a failed job).
int w_bill_edit::fu_print(const QString& ls_billno)
{
    bizcore::delivery::DeliveryPrintChoice choice;
    choice.tel = sle_tel->text();
    const bizcore::PrintOutcome out = bizcore::delivery::printDeliveryNote(ls_billno, dw_print->dataStore(), choice);
    return out.printed() && out.marked ? 1 : 0;
}
