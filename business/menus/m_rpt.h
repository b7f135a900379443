#pragma once

#include "business/menus/item_table_menu.h"

// The report windows' toolbar: refresh, the four row steps, export, print,
// exit. The reports translate its captions; the receivables and payables
// windows keep them as created. Print stores no print flag.
class m_rpt : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_rpt();
};

// The customer statement's toolbar: m_rpt with 货款对账 (built hidden, never
// shown or translated) after 刷新 and 设计 before 导出.
class m_rpt_dzd : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_rpt_dzd();
};

// The supplier statement's toolbar: m_rpt with 设计 before 导出.
class m_rpt_in_dzd : public bizcore::ItemTableMenu {
    Q_OBJECT
public:
    m_rpt_in_dzd();
};
