/*
 * Shows one text in a display-only box: the constructor lays the window out, open() fills the box
 * from the message's string parameter, and the button closes the window.
 */
#include "frame/w_showlog.h"

#include "client/globals.h"
#include "frame/list_nav.h"
#include "runtime/app/message.h"
#include "runtime/ui/controltable.h"

w_showlog::w_showlog()
{
    setTitle(QStringLiteral("日志查看"));
    resizeUnits(3305, 1848);
    setCentered(true);
    setBackColor(rt::windowBackColour());
    using namespace rt::ctl;
    static const rt::ControlRow controls[] = {
        frame::backgroundRow(3374, 1752),
        {MultiEdit, "mle_1", "", 18, 16, 3250, 1536, 10, DisplayOnly | NoScrollBars},
        {Button, "cb_close", "关闭(&C)", 2674, 1588, 457, 132, 20},
    };
    rt::ControlSet(this, client(), controls, {"Tahoma", 12})
        .bind("dw_bg", dw_bg)
        .bind("mle_1", mle_1)
        .bind("cb_close", cb_close);
    cb_close->onClicked = [this] { rt::close(this); };
}

void w_showlog::open()
{
    // CustomizeWindowHint turns off the default title bar, so each part wanted is named; minimise
    // and maximise are left out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    // Read on opening, before a later message can replace the parameter.
    mle_1->setText(rt::message().stringParm.toString());
}

void w_showlog::activate() { gv_window = this; }
