#include "components/Form1Tree.h"

#include "base/Win1252.h"
#include "components/TGift.h"
#include "numtext/NumberText.h"

#include <cmath>

namespace {
constexpr std::string_view kDblClickHandler = "ListView1DblClick";
}

TForm1Tree::TForm1Tree() {
    SetName("Form1");
    ListView1.SetName("ListView1");
    ListView1.SetParentSettings(&m_windowSettings);
    DesignListView1(ListView1);
    ListView1.OnDblClick.HandlerOwner = this;
    ListView1.OnDblClick.HandlerName = std::string(kDblClickHandler);
    ListView1.OnDblClick.Handler = FindHandler(kDblClickHandler);
    RegisterWindow(*this);
}

TForm1Tree::~TForm1Tree() {
    UnregisterWindow(*this);
}

std::function<void()> TForm1Tree::FindHandler(std::string_view name) {
    if (!SameTextAscii(name, kDblClickHandler))
        return {};
    return [this] {
        if (ListView1DblClick)
            ListView1DblClick();
    };
}

void TForm1Tree::SetLabel1Caption(std::string caption) {
    m_label1Caption = std::move(caption);
    if (OnLabel1Changed)
        OnLabel1Changed();
}

void TForm1Tree::UpdateTotal() {
    UpdateTotal(NumberFormat.DecimalSeparator);
}

void TForm1Tree::UpdateTotal(char separator) {
    // The sum stays in extended precision; the environment is set up once for all prices.
    // An addition that overflows or is invalid leaves a sum that is no finite number (all
    // exceptions are masked, rounding is to nearest), and only then are the flags read, so
    // the failure comes at the entry that caused it.
    TFloatEnvironment environment;
    long double sum = 0;
    const int count = ListView1.ItemCount();
    for (int i = 0; i < count; ++i) {
        const std::string_view price = GiftField(ListView1, i, TGiftField::Price);
        long double value;
        if (!TryParseNumberIn(environment, price, separator, value))
            RaiseInvalidFloat(price);
        sum += value;
        if (!std::isfinite(sum))
            environment.CheckResult(sum);
    }
    SetLabel1Caption("= " + FormatNumber(sum, separator) + " DM");
}

void DesignListView1(TListView& list) {
    static const struct {
        const char* caption;
        int width;
    } kColumns[] = {{"Geschenk", 130},
                    {"F\xFC"
                     "r wen",
                     90},
                    {"Schon besorgt", 90},
                    {"Zu besorgen wo", 100},
                    {"Info", 100},
                    {"Preis", 50}};
    list.BeginColumnsUpdate();
    list.ClearColumns();
    for (const auto& c : kColumns) {
        TListColumn& column = list.AddColumn();
        column.SetCaption(c.caption);
        column.SetWidth(c.width);
    }
    list.EndColumnsUpdate();
    list.SetBounds(8, 40, 564, 209);
    list.SetRowSelect(true);
    list.SetViewStyle(TViewStyle::vsReport);
    list.SetTabOrder(0);
}
