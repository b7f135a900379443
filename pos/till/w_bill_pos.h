#pragma once

#include "business/till/scan_index.h"
#include "runtime/core/decimal.h"
#include "runtime/ui/window.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class QLabel;
class QTimer;

namespace rt {
class DataStore;
class DataWindow;
class DropDownListBox;
class GroupBox;
class Menu;
class SingleLineEdit;
class StaticText;
} // namespace rt

namespace pos {

struct Rows;

// A chain shop's till. The sale in progress is the line grid dw_det, the
// member strip, the store and the salesman; every read and write goes
// through the shop data service or the session's caches. The lines left on
// screen when it closes come back at its next opening ("poslist.txt" of the
// program folder); held sales lie in a folder of this till's own.
class w_bill_pos : public rt::MainWindow {
    Q_OBJECT
    RT_USER_EVENTS(w_bill_pos, rt::MainWindow)
public:
    w_bill_pos();
    ~w_bill_pos() override;

    void open() override;
    void activate() override;
    void close() override;
    void resize(int sizeType, int newWidth, int newHeight) override;
    void key(int key, int keyFlags) override;

    // The program folder's files of this till.
    static QString linesFilePath(); // "poslist.txt"
    static QString heldFolder();    // its held sales

    // Loads stock, products, stores, salesmen, sizes, the kept lines and
    // the receipt template.
    void ue_open();
    void ue_close();
    void ue_addrow();
    // Reads the shop's salesmen, dictionary, products, sizes and stock from
    // the server again; the sale's lines, store and salesman stay.
    void ue_refresh();
    // Another user signed in while the till stays open (更换收银员): the
    // title, the store list by that user's stores; the sale stays.
    void ue_userchanged();
    void ue_set();

    // The totals from the grid's sums, 0 for an empty grid; the line
    // columns shown after them.
    int fu_js();
    // The batch, colour and size columns shown by the settings or by a line
    // that carries one; 规格 (GG) by the settings alone.
    void showLineColumns();
    // Recomputes one line's amounts, points and commission, then the totals.
    int fu_js_row(int row);
    // Prints a stored sale of the shop on its document template (the
    // default, else the first); marked printed only once it printed.
    // Always 1; what went wrong is shown.
    int fu_print(const QString& ls_billno);
    int fu_calc();
    int fu_getno();

    // The key map of the window and the line grid: true when the key ran a command.
    bool runKey(int key);

    // Scanning: Enter in sle_tm.
    void sle_tm_enter();
    // While the chain's pair fails over: the one notice shown, naming each
    // server once, then why none takes the session once a connect's time
    // has passed; "" when the till is not waiting for a server.
    QString serverNotice() const;
    // A checkout (结账) pressed while waiting: done once a server answers.
    bool checkoutKept() const { return m_checkoutKept; }
    // The product query's link.
    void st_11_clicked();
    // A pick "product^batch^colour^size" into the sale: raises a matching
    // line or adds one with the store's stock row (of the pick's batch
    // even when empty: exactBatch); a store without that row adds nothing
    // and sets *notStocked, for the caller to say once. False when the
    // product is neither in the product list nor on the server, or the
    // stock could not be read.
    // stockRow: the item's stock row when the scan read it already.
    bool addItem(const bizcore::ScanItem& item, const QString& store, bool exactBatch = false,
                 const Rows* stockRow = nullptr, bool* notStocked = nullptr);

    // The member card: Enter in sle_card, and the member label.
    void sle_card_enter();
    void st_3_clicked();
    // Clears the member strip and ii_jfye; looks a typed value up (false:
    // none taken, the strip stays clear); shows one member by card number,
    // or a row of a member read.
    void clearMember(bool keepBirthday = false);
    bool lookUpMember(const QString& typed);
    bool showMember(const QString& card);
    bool showMember(const Rows& member, int row);
    // The member picker on a search text: the card chosen, "" for none.
    QString pickMember(const QString& text);

    // Commands.
    void ue_sk();
    void ue_gd();
    // Before the launcher closes the till for another module: the sale is
    // held with its member and salesman, which 取单 brings back; 0 when it
    // could not be held (the till then stays open). 2: it held
    // lines; 1: there were none.
    int ue_holdsale();
    void ue_qd();
    void ue_xgzk();
    void ue_xgsl();
    void ue_scdqsp();
    void ue_scqbsp();
    void ue_zs();
    void ue_thgl();
    void ue_jfdh();
    void ue_hyjf();
    void ue_qk();
    void ue_xgbz();
    void ue_exit();
    void ue_syjb();
    void ue_xpcd();
    void ue_hyhk();
    void ue_hycz();
    void ue_ghsyy();

    // The windows the till opens by name, with their right and parameter
    // (w_bill_pos_modules.cpp); n indexes that table.
    void openModule(int n);
    template <int N> void ue_module() { openModule(N); }
    // The right check of a module: the login "admin", or a right row of the
    // login; otherwise the refusal is shown.
    bool moduleAllowed(const QString& right);
    void salesmanname_t_clicked();
    void ck_t_clicked();
    void ddlb_ck_changed();
    // The line grid: the row made current and alone highlighted; the
    // cashier group of the till's menu at the pointer.
    void highlightLine(int row, bool scroll);
    void popupCashierMenu();

    rt::Menu* menu = nullptr;
    rt::StaticText *st_14 = nullptr, *p_1 = nullptr;
    rt::SingleLineEdit *sle_address = nullptr, *sle_rem = nullptr, *sle_tel = nullptr, *sle_name = nullptr;
    rt::StaticText *st_13 = nullptr, *st_rem = nullptr, *st_12 = nullptr;
    rt::DataWindow *dw_th = nullptr, *dw_cust = nullptr, *dw_size = nullptr, *dw_kc = nullptr, *dw_print = nullptr,
                   *dw_bill_m = nullptr, *dw_det = nullptr, *dw_product = nullptr;
    rt::StaticText *st_1 = nullptr, *st_jf = nullptr, *st_ye = nullptr, *st_jb = nullptr, *st_card = nullptr,
                   *st_zk = nullptr, *st_11 = nullptr, *st_10 = nullptr, *st_9 = nullptr, *st_8 = nullptr,
                   *st_7 = nullptr, *st_6 = nullptr, *st_5 = nullptr, *st_4 = nullptr, *st_3 = nullptr, *st_2 = nullptr,
                   *st_jz = nullptr, *st_bcjf = nullptr, *st_bcjf_t = nullptr, *st_zje = nullptr, *st_zhje_t = nullptr,
                   *st_zqje = nullptr, *st_zqje_t = nullptr, *st_sl = nullptr, *st_sl_t = nullptr,
                   *salesmanname_t = nullptr, *ck_t = nullptr, *st_birthday = nullptr;
    rt::SingleLineEdit *sle_tm = nullptr, *sle_card = nullptr;
    rt::DropDownListBox *ddlb_ck = nullptr, *ddlb_ywy = nullptr;
    rt::GroupBox *gb_1 = nullptr, *gb_2 = nullptr;
    QWidget *ln_1 = nullptr, *mdi_1 = nullptr;

    // The member's points balance as read with the card.
    long long ii_jfye = 0;

    // The 53 controls in creation order.
    const QList<QWidget*>& controls() const { return m_controls; }
    // A control's place in layout units, as the layout and the refit keep it.
    QRect unitsOf(QWidget* control) const;
    // The refit to an outer width in layout units (no width below 0).
    void fitTo(int width);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void openingReads(rt::ReadAhead& ahead) override;

private:
    void showMessage(const QString& text);
    // A read of the scan that failed: on a pair whose connection is gone,
    // the till waits for a server that takes writes, with one notice and
    // retrying by itself, the scan kept to be taken again; else the
    // message box.
    void sayReadFailed(const QString& why);
    // The read failed with the connection of a pair gone: the till waits
    // for a server that takes writes rather than saying so.
    bool waitsForServer(const QString& why) const;
    // A wait of the till's own read on the server that lasted a second
    // (waiting), or that ended: on a pair the notice stands meanwhile, as
    // for a server lost, the read's scan held should it fail.
    void longWait(bool waiting);
    // The notice shown (or brought up to date) and the retry started.
    void waitForServer();
    void showServerNotice();
    // A server answered again (or is tried again): the notice goes, the
    // scans kept meanwhile are taken in their order, then a kept checkout.
    void retryServer();
    // A known product the chosen store holds no stock row of, named.
    void sayNotStocked(const QString& store);
    // The shop's stock and, when named, the receipt template: read together
    // (one round trip), each answer given here.
    void loadStock(const Rows& stock);
    void loadStock();
    void loadStores();
    void loadSalesmen(bool preselect);
    // The product's row of the till's list; a product the list lacks (one
    // entered since the session read them) is read from the server. 0 when
    // there is none, said.
    int productRow(const QString& productId);
    void loadTemplate();
    void loadTemplate(const Rows& chosen);
    void restoreLines();
    void applyCaptions();
    void refreshCaches();

    QLabel* m_serverNotice = nullptr;
    QTimer* m_serverRetry = nullptr;
    QStringList m_heldScans; // scanned while waiting for a server
    bool m_checkoutKept = false;
    bool m_ownRead = false;       // a scan's or the checkout's reads are under way
    bool m_noticeForWait = false; // the notice stands for a long wait, no failure yet
    QDateTime m_waitingSince;     // the wait for a server began
    QString m_serverWhy;          // why no server took the session, last tried
    QList<QWidget*> m_controls;
    QHash<QWidget*, QRect> m_units;
    QHash<QWidget*, QRect> m_designed;          // the layout's places, before any refit
    QList<std::pair<QString, int>> m_designedX; // the line grid's columns and headings
    int m_shownColumns = -1;
    bizcore::ScanIndex m_index;
    // A return's share of the commission of the line it takes back, by that
    // line's key: the sold line's stored commission and quantity.
    QHash<QString, std::pair<rt::Decimal, rt::Decimal>> m_soldCommission;
};

} // namespace pos
