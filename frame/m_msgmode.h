#pragma once

#include "runtime/ui/menu.h"

// The SMS templates' own toolbar, m_user's five items with the stock print
// picture beside 打印; no window carries it (the template list carries
// m_user).
class m_msgmode : public rt::Menu {
    Q_OBJECT
public:
    m_msgmode();
};
