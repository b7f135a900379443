/*
 * Rearranges an existing quantity dialog and registers the result by name. The base constructor
 * creates the controls, this one then sizes the window and moves them, and all behaviour stays
 * with the base class.
 */
#include "pos/checkout/w_pos_sl.h"

#include "pos/registration.h"
#include "runtime/app/classregistry.h"
#include "runtime/ui/controls.h"
#include "runtime/ui/controltable.h"

namespace pos {

namespace {

using namespace rt::ctl;

// Inherited marks controls the base class already made, so the names must be the base's own.
const rt::ControlRow kPlaces[] = {
    {Button, "cb_close", "", 869, 564, 384, 128, 0, Inherited, 12},
    {Button, "cb_ok", "", 421, 564, 384, 128, 0, Inherited, 12},
    {Masked, "em_sl", "", 594, 228, 622, 116, 0, Inherited | SelectOnFocus, 14},
    {Text, "st_zk", "数量：", 69, 248, 530, 84, 0, Inherited, 14},
    {Group, "gb_1", "", 14, 24, 1486, 504, 0, Inherited, 12},
};

} // namespace

w_pos_sl::w_pos_sl()
{
    setFixedSizeUnits(1545, 824);
    rt::ControlSet(this, client(), kPlaces, {"宋体", 12});
    // The frame behind the label and the field it holds.
    gb_1->lower();
}

} // namespace pos

POS_REGISTER(w_pos_sl) { r.window<pos::w_pos_sl>(QStringLiteral("w_pos_sl")); }
