/*
 * Tests how a list view is written and read as a component record, both as bytes and as text. The
 * helpers store a list as bytes or text in a memory stream, apply text to a list, build text
 * records from property lines, and assemble the expected binary record field by field. The tests
 * check a worked example round trip byte for byte, which properties are left out, how column
 * widths and settings are written, how parent settings and repeated properties are read, the exact
 * failure messages, and the property table's order.
 */
#include "ListFixtures.h"

#include "base/Failures.h"
#include "base/FormatMessage.h"
#include "base/Messages.h"
#include "components/Form1Tree.h"
#include "persist/file/RecordText.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/stream/TMemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace list_view_record_test {

namespace {

std::string StoreBytes(TListView& list) {
    TMemoryStream out;
    StoreComponent(out, list);
    // The view is copied into a string because the stream is destroyed on return.
    return std::string(out.View());
}

std::string RecordText(TListView& list) {
    TMemoryStream out;
    SaveRecordAsText(list, out);
    return std::string(out.View());
}

void ApplyText(TListView& list, std::string_view text) {
    TMemoryStream in;
    // Written and then rewound to position 0 so LoadRecordFromText reads from the start.
    in.WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    in.SetPosition(0);
    LoadRecordFromText(in, list);
}

// A record of ListView1 with the given property lines (CR LF added).
std::string Record(std::initializer_list<std::string_view> lines,
                   std::string_view header = "object ListView1: TListView") {
    // For example, Record({"Left = 3"}) gives "object ListView1: TListView\r\n  Left =
    // 3\r\nend\r\n"; a different header tests names and classes.
    std::string text(header);
    text += "\r\n";
    for (std::string_view line : lines) {
        text += "  ";
        text += line;
        text += "\r\n";
    }
    return text + "end\r\n";
}

std::string Wrapped(std::string_view object, std::string_view path, std::string_view inner) {
    // The expected text when reading the property at path inside the named object fails with
    // inner; nesting it gives the message for a failing column property.
    return FormatMessage(Msg::ReadingProperty, object, ".", path, inner);
}

// The failure message of applying a record to the list; empty when it succeeds.
std::string ApplyFailure(TListView& list, const std::string& text) {
    // Returns the message of any Exception thrown while applying, or an empty string when applying
    // succeeds.
    try {
        ApplyText(list, text);
    } catch (const Exception& failure) {
        return failure.Message();
    }
    return {};
}

// The record of the designed list with the two gifts, built field by field.
std::string WorkedExampleRecord() {
    TBytes r;
    r.Raw("TPF0").Short("TListView").Short("ListView1");
    r.Short("Left").U8(2).U8(8);
    r.Short("Top").U8(2).U8(40);
    r.Short("Width").U8(3).I16(564);
    r.Short("Height").U8(3).I16(209);
    r.Short("Columns").U8(14);
    struct {
        std::string_view caption;
        int width;
    } columns[] = {{"Geschenk", 130},       {"F\xFCr wen", 90}, {"Schon besorgt", 90},
                   {"Zu besorgen wo", 100}, {"Info", 100},      {"Preis", 50}};
    // A width above 127 uses a two-byte value, and a smaller one uses a single byte. Width 50 is
    // left out, matching the width a column without a Width line reads back as.
    for (const auto& c : columns) {
        r.U8(1).Short("Caption").U8(6).Short(c.caption);
        if (c.width > 127)
            r.Short("Width").U8(3).I16(c.width);
        else if (c.width != 50)
            r.Short("Width").U8(2).U8(c.width);
        r.U8(0);
    }
    r.U8(0);
    TBytes block;
    block.I32(125).I32(2);
    ItemRecord(block, "Buch", {"Anna", "Ja", "Buchladen", "", "12,50"});
    ItemRecord(block, "Schal", {"Ben", "Nein", "Markt", "rot", "8"});
    for (int i = 0; i < 10; ++i)
        block.I16(-1);
    // The item block built above is embedded as the Items.Data value.
    r.Short("Items.Data").U8(10).I32(125).Raw(block.Str());
    r.Short("RowSelect").U8(9);
    r.Short("TabOrder").U8(2).U8(0);
    r.Short("ViewStyle").U8(7).Short("vsReport");
    r.U8(0).U8(0);
    return r.Str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Splits at each CR LF and drops any text after the last one; a record ending in "end\r\n"
    // loses nothing.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

bool HasLine(const std::string& text, std::string_view line) {
    auto lines = Lines(text);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        // Compares the line with its leading spaces removed; a blank or all-space line never
        // matches.
        return l.find_first_not_of(' ') != std::string::npos &&
               l.substr(l.find_first_not_of(' ')) == line;
    });
}

TEST(ListViewRecord, WorkedExampleRecordTextAndBack) {
    TForm1Tree form;
    AddWorkedExampleGifts(form.ListView1);
    const std::string record = StoreBytes(form.ListView1);
    // The byte size, text size and line count pin the exact format, beyond the byte comparison.
    EXPECT_EQ(record.size(), 415u);
    EXPECT_EQ(record, WorkedExampleRecord());

    const std::string text = RecordText(form.ListView1);
    EXPECT_EQ(text.size(), 836u);
    EXPECT_EQ(Lines(text).size(), 38u);
    EXPECT_EQ(text.substr(text.size() - 5), "end\r\n");

    TForm1Tree next;
    // Other bounds and a width are set first, so the assertions show that the text overrides them.
    next.ListView1.SetBounds(0, 0, 1, 1);
    next.ListView1.Column(0).SetWidth(77);
    ApplyText(next.ListView1, text);
    TListView& list = next.ListView1;
    ASSERT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.Item(0).Caption, "Buch");
    EXPECT_EQ(list.Item(0).SubItems,
              (std::vector<std::string>{"Anna", "Ja", "Buchladen", "", "12,50"}));
    EXPECT_EQ(list.Item(1).SubItems,
              (std::vector<std::string>{"Ben", "Nein", "Markt", "rot", "8"}));
    EXPECT_EQ(list.Item(1).SubItemImages, std::vector<std::int32_t>(5, -1));
    EXPECT_EQ(list.Item(1).StateIndex, -1);
    ASSERT_EQ(list.ColumnCount(), 6);
    EXPECT_EQ(list.Column(0).Width(), 130);
    EXPECT_EQ(list.Column(1).Caption(), "F\xFCr wen");
    EXPECT_EQ(list.Column(5).Width(), 50);
    EXPECT_EQ(list.Left(), 8);
    EXPECT_EQ(list.Height(), 209);
    EXPECT_EQ(list.Name(), "ListView1");
    // Storing the list that was read back gives the original bytes again.
    EXPECT_EQ(StoreBytes(list), record);
}

TEST(ListViewRecord, EmptyListWritesNoItemsData) {
    TForm1Tree form;
    const std::string text = RecordText(form.ListView1);
    // An empty list writes no Items line at all, while default settings such as ViewStyle and
    // TabOrder still appear.
    EXPECT_EQ(text.find("Items"), std::string::npos);
    EXPECT_TRUE(HasLine(text, "ViewStyle = vsReport"));
    EXPECT_TRUE(HasLine(text, "TabOrder = 0"));
}

TEST(ListViewRecord, WritingLeavesOutNameIsControlEventsAndItemIndexes) {
    TForm1Tree form;
    AddWorkedExampleGifts(form.ListView1);
    // The form binds OnDblClick, yet the checks below find it absent from the text.
    ASSERT_TRUE(form.ListView1.OnDblClick);
    // A handler the list's own class has would not help either: the list has none.
    form.ListView1.EventSlot(5).HandlerOwner = &form.ListView1;
    form.ListView1.EventSlot(5).HandlerName = "Click";
    form.ListView1.EventSlot(5).Handler = [] {};
    const std::string text = RecordText(form.ListView1);
    for (std::string_view absent :
         {"Name", "IsControl", "OnDblClick", "OnClick", "item [", "object"})
        EXPECT_EQ(text.find(absent, 5), std::string::npos) << absent;

    // IsControl is written once it is true.
    form.ListView1.SetIsControl(true);
    EXPECT_TRUE(HasLine(RecordText(form.ListView1), "IsControl = True"));
}

TEST(ListViewRecord, ColumnWidthsAsWritten) {
    TForm1Tree form;
    form.ListView1.Column(0).UserResized(80);
    form.ListView1.Column(1).UserResized(50);
    form.ListView1.Column(2).SetWidth(-1);
    form.ListView1.Column(3).SetAutoSize(true);
    const std::string text = RecordText(form.ListView1);
    const std::string columns =
        text.substr(text.find("Columns"), text.find("RowSelect") - text.find("Columns"));
    EXPECT_TRUE(HasLine(columns, "Width = 80"));
    // Column 1 was dragged to exactly 50 and comes back without a Width line.
    EXPECT_EQ(Lines(columns)[6], "      Caption = 'F\xFCr wen'");
    EXPECT_EQ(Lines(columns)[7], "    end");
    EXPECT_TRUE(HasLine(columns, "Width = -1"));
    EXPECT_TRUE(HasLine(columns, "WidthType = (")) << columns;
    EXPECT_TRUE(HasLine(columns, "AutoSize = True"));

    TForm1Tree next;
    ApplyText(next.ListView1, text);
    EXPECT_EQ(next.ListView1.Column(0).Width(), 80);
    EXPECT_EQ(next.ListView1.Column(1).Width(), 50);
    EXPECT_EQ(next.ListView1.Column(2).Width(), -1);
    // An automatically sized column writes no width, so it comes back with the default.
    EXPECT_EQ(next.ListView1.Column(3).Width(), 50);
    EXPECT_TRUE(next.ListView1.Column(3).AutoSize());
}

TEST(ListViewRecord, SettingsOfTheirOwnAreWrittenAtTheirPlace) {
    TForm1Tree form;
    TListView& list = form.ListView1;
    list.SetColor(0x0000FF);
    // Font size 10 appears as Font.Height = -13, with no Font.Size line.
    list.Font().SetSize(10);
    list.SetAlign(TAlign::alTop); // anchors follow: not written
    list.SetShowHint(true);
    list.SetGridLines(true);
    list.Constraints().SetMinWidth(20);
    const std::string text = RecordText(list);
    EXPECT_TRUE(HasLine(text, "Color = clRed"));
    EXPECT_TRUE(HasLine(text, "Font.Height = -13"));
    EXPECT_TRUE(HasLine(text, "Font.Name = 'MS Sans Serif'"));
    EXPECT_TRUE(HasLine(text, "Font.Charset = DEFAULT_CHARSET"));
    EXPECT_TRUE(HasLine(text, "ParentFont = False"));
    EXPECT_TRUE(HasLine(text, "ShowHint = True"));
    EXPECT_TRUE(HasLine(text, "Align = alTop"));
    EXPECT_TRUE(HasLine(text, "Constraints.MinWidth = 20"));
    EXPECT_EQ(text.find("Anchors"), std::string::npos);
    EXPECT_EQ(text.find("Font.Size"), std::string::npos);
    // Table order: Align, Color, Columns, Constraints, Font, GridLines, ..., ShowHint.
    EXPECT_LT(text.find("Align ="), text.find("Color ="));
    EXPECT_LT(text.find("Color ="), text.find("Columns ="));
    EXPECT_LT(text.find("Constraints."), text.find("Font."));
    EXPECT_LT(text.find("GridLines"), text.find("ShowHint"));

    // Anchors set explicitly are written, unlike those that follow from Align.
    list.SetAnchors(akLeft | akTop | akBottom);
    EXPECT_TRUE(HasLine(RecordText(list), "Anchors = [akLeft, akTop, akBottom]"));

    TForm1Tree next;
    ApplyText(next.ListView1, text);
    EXPECT_EQ(next.ListView1.Color(), 0x0000FF);
    EXPECT_EQ(next.ListView1.Font().Size(), 10);
    EXPECT_FALSE(next.ListView1.ParentFont());
    EXPECT_TRUE(next.ListView1.ShowHint());
    EXPECT_EQ(next.ListView1.Constraints().MinWidth(), 20);
    // Reading and writing again gives the same text.
    EXPECT_EQ(RecordText(next.ListView1), text);
}

TEST(ListViewRecord, ParentSettingsAreTakenOverAtTheEndOfReading) {
    TForm1Tree form;
    TListView& list = form.ListView1;
    EXPECT_EQ(list.Color(), clWindow);
    EXPECT_FALSE(list.ShowHint()); // the window's
    ApplyText(list, Record({"Color = clRed", "Font.Color = clBlue", "ShowHint = True",
                            "ParentColor = True", "ParentShowHint = True", "TabOrder = 5"}));
    // ParentColor replaces the read red with the parent's clBtnFace, and ParentShowHint undoes the
    // read ShowHint; the font color still turns ParentFont off.
    EXPECT_EQ(list.Color(), clBtnFace);
    EXPECT_FALSE(list.ShowHint());
    EXPECT_TRUE(list.ParentColor());
    EXPECT_FALSE(list.ParentFont());
    EXPECT_EQ(list.Font().Color(), 0xFF0000);
    // TabOrder is only noted while reading, and the list keeps 0.
    EXPECT_EQ(list.TabOrder(), 0); // only noted
    EXPECT_EQ(list.NotedTabOrder(), 5);
}

TEST(ListViewRecord, ReadingIgnoresLetterCaseAndTakesTheLaterRecord) {
    TForm1Tree form;
    TListView& list = form.ListView1;
    // Names and values are matched in any letter case, and of the two Left lines the later one
    // wins.
    ApplyText(list, Record({"rowselect = false", "VIEWSTYLE = vsreport", "GRIDLINES = TRUE",
                            "left = 3", "Left = 4", "font.style = [FSBOLD]"}));
    EXPECT_FALSE(list.RowSelect());
    EXPECT_EQ(list.ViewStyle(), TViewStyle::vsReport);
    EXPECT_TRUE(list.GridLines());
    EXPECT_EQ(list.Left(), 4);
    EXPECT_EQ(list.Font().Style(), fsBold);

    AddWorkedExampleGifts(list);
    // A record without items keeps them; an empty collection keeps the columns.
    ApplyText(list, Record({"Columns = <>"}, "object Andere: TSomething"));
    EXPECT_EQ(list.ItemCount(), 2);
    EXPECT_EQ(list.ColumnCount(), 6);
    EXPECT_EQ(list.Name(), "ListView1");

    // Two blocks: the later one's entries replace the earlier ones'.
    TForm1Tree source;
    AddGift(source.ListView1, "Eins", {});
    const std::string first = RecordText(source.ListView1);
    // Cuts out the Items.Data line of a one-entry list, up to the RowSelect line after it.
    const std::string firstData =
        first.substr(first.find("Items.Data"), first.find("RowSelect") - first.find("Items.Data"));
    // Data followed by the block {0800000000000000}: the later block wins and leaves no entries,
    // while the reverse order below leaves the single entry.
    ApplyText(list, "object ListView1: TListView\r\n  " + firstData +
                        "  Items.Data = {0800000000000000}\r\nend\r\n");
    EXPECT_EQ(list.ItemCount(), 0);
    ApplyText(list, "object ListView1: TListView\r\n  Items.Data = {0800000000000000}\r\n  " +
                        firstData + "end\r\n");
    ASSERT_EQ(list.ItemCount(), 1);
    EXPECT_EQ(list.Item(0).Caption, "Eins");

    // A Columns collection that is not empty replaces all columns; the second item has no Width
    // line and gets 50.
    ApplyText(list, Record({"Columns = <", "item", "Caption = 'Nur'", "end", "item", "end>"}));
    ASSERT_EQ(list.ColumnCount(), 2);
    EXPECT_EQ(list.Column(0).Caption(), "Nur");
    EXPECT_EQ(list.Column(1).Width(), 50);
}

TEST(ListViewRecord, FailuresOfTheListsClasses) {
    const std::string invalid(Msg::InvalidPropertyValue);
    const auto assign = [](std::string_view given, std::string_view needed) {
        return FormatMessage(Msg::AssignError, given, needed);
    };
    // Opens a Columns collection with one item, so each case's line continues inside that column.
    const std::string inColumn = "Columns = <\r\n    item\r\n      Caption = 'A'\r\n      ";
    struct Case {
        std::string line;
        std::string message;
    } cases[] = {
        {"Foo = 1", Wrapped("ListView1", "Foo", Msg::UnknownProperty)},
        {"Left.X = 1", Wrapped("ListView1", "Left.X", Msg::InvalidPropertyPath)},
        {"RowSelect = 1", Wrapped("ListView1", "RowSelect", invalid)},
        {"Color = clNichts", Wrapped("ListView1", "Color", invalid)},
        {"Anchors = [akLeft, akOben]", Wrapped("ListView1", "Anchors", invalid)},
        {"Items.Data = 5", Wrapped("ListView1", "Items.Data", invalid)},
        {"Items.Data = {03000000}", Wrapped("ListView1", "Items.Data", Msg::ReadError)},
        {"Items.Data = {0C00000000000000}", Wrapped("ListView1", "Items.Data", Msg::ReadError)},
        {"Items.Data = {0600000000000000}", Wrapped("ListView1", "Items.Data", invalid)},
        {"Items.Foo = 1", Wrapped("ListView1", "Items.Foo", Msg::UnknownProperty)},
        {inColumn + "WidthType = 5\r\n    end>",
         Wrapped("ListView1", "Columns", Wrapped("TListColumn", "WidthType", invalid))},
        {inColumn + "WidthType = (\r\n 1\r\n 2)\r\n    end>",
         Wrapped("ListView1", "Columns", Wrapped("TListColumn", "WidthType", invalid))},
        {inColumn + "Foo = 1\r\n    end>",
         Wrapped("ListView1", "Columns", Wrapped("TListColumn", "Foo", Msg::UnknownProperty))},
        {"Columns = nil", Wrapped("ListView1", "Columns", assign("nil", "TListColumns"))},
        {"Items = nil", Wrapped("ListView1", "Items", assign("nil", "TListItems"))},
        {"Font = nil", Wrapped("ListView1", "Font", assign("nil", "TFont"))},
        {"Constraints = nil",
         Wrapped("ListView1", "Constraints", assign("nil", "TSizeConstraints"))},
        {"IconOptions = nil", Wrapped("ListView1", "IconOptions", assign("nil", "TIconOptions"))},
        {"Columns = Gibtsnicht", assign("nil", "TListColumns")},
        {"Font = Owner", assign("TListView", "TFont")},
        {"IconOptions = Owner", assign("TListView", "TIconOptions")},
        {"PopupMenu = Owner", assign("TListView", "TPopupMenu")},
        {"SmallImages = Owner", assign("TListView", "TCustomImageList")},
        {"LargeImages = Form1.Label1", assign("TLabel", "TCustomImageList")},
        {"OnDblClick = ListView1DblClick", Wrapped("ListView1", "OnDblClick", invalid)},
        {"object Knopf: TButton\r\n  end", FormatMessage(Msg::ClassNotFound, "TButton")},
    };
    // A fresh form for each case, so a partial read from one case cannot affect the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TForm1Tree form;
        EXPECT_EQ(ApplyFailure(form.ListView1, Record({c.line})), c.message);
    }

    // Columns before the failing one stay, the failing one as far as it was read.
    TForm1Tree form;
    // After a failure in the second column, the first column stays, and the second keeps the
    // caption read before the failure.
    ApplyFailure(form.ListView1, Record({"Columns = <", "item", "Caption = 'A'", "end", "item",
                                         "Caption = 'B'", "Foo = 1", "end>"}));
    ASSERT_EQ(form.ListView1.ColumnCount(), 2);
    EXPECT_EQ(form.ListView1.Column(1).Caption(), "B");
}

TEST(ListViewRecord, IsControlReadsExactlyOneBooleanValue) {
    // Whatever follows the refused value is not applied: the reader stops at it, in step.
    const std::string refused = Wrapped("ListView1", "IsControl", Msg::InvalidPropertyValue);
    // Six values that are not boolean, each followed by either a property line or a nested object.
    for (std::string_view value : {"0", "5", "Yes", "'x'", "(\r\n    True)", "{00}"}) {
        for (std::string_view next : {"Left = 3", "object Knopf: TButton\r\n  end"}) {
            SCOPED_TRACE(std::string(value) + " then " + std::string(next));
            TForm1Tree form;
            EXPECT_EQ(ApplyFailure(form.ListView1,
                                   Record({"Top = 7", "IsControl = " + std::string(value), next})),
                      refused);
            // Top, read before the refused value, is applied; Left keeps the designed 8, and
            // IsControl stays false.
            EXPECT_EQ(form.ListView1.Top(), 7);
            EXPECT_EQ(form.ListView1.Left(), 8);
            EXPECT_FALSE(form.ListView1.IsControl());
        }
    }

    // The two boolean values are taken, and what follows is read as the next record.
    TForm1Tree form;
    ApplyText(form.ListView1, Record({"IsControl = True", "Left = 3"}));
    EXPECT_TRUE(form.ListView1.IsControl());
    EXPECT_EQ(form.ListView1.Left(), 3);
    EXPECT_TRUE(HasLine(RecordText(form.ListView1), "IsControl = True"));
    // After a valid False, the nested object is read next and fails with ClassNotFound, with
    // IsControl already false.
    EXPECT_EQ(ApplyFailure(form.ListView1,
                           Record({"IsControl = False", "object Knopf: TButton\r\n  end"})),
              FormatMessage(Msg::ClassNotFound, "TButton"));
    EXPECT_FALSE(form.ListView1.IsControl());
}

TEST(ListViewRecord, ComponentNamesAndReferencesAmongTheWindowsComponents) {
    TForm1Tree form;
    // A header naming another component of the form fails with DuplicateName. Naming the form
    // gives no failure and leaves the list's name as it was.
    EXPECT_EQ(ApplyFailure(form.ListView1, Record({}, "object Label1: TListView")),
              FormatMessage(Msg::DuplicateName, "Label1"));
    EXPECT_EQ(ApplyFailure(form.ListView1, Record({}, "object Form1: TListView")), "");
    EXPECT_EQ(form.ListView1.Name(), "ListView1");

    // The reference is resolved through the form as Form1.ImageList1 and written back in the same
    // form.
    ApplyText(form.ListView1, Record({"SmallImages = Form1.ImageList1"}));
    EXPECT_EQ(form.ListView1.SmallImages(), &form.ImageList1);
    EXPECT_TRUE(HasLine(RecordText(form.ListView1), "SmallImages = Form1.ImageList1"));
    ApplyText(form.ListView1, Record({"SmallImages = nil"}));
    EXPECT_EQ(form.ListView1.SmallImages(), nullptr);
}

TEST(ListViewRecord, DoubleClickBindingCanOnlyBeDetached) {
    TForm1Tree form;
    int commands = 0;
    form.ListView1DblClick = [&] { ++commands; };
    // FindHandler finds the bound handler even when the name differs in letter case.
    EXPECT_TRUE(form.FindHandler("listview1dblclick"));
    EXPECT_FALSE(form.FindHandler("FormCreate"));
    form.ListView1.DblClick();
    EXPECT_EQ(commands, 1);
    // Setting nil detaches the handler; the failure cases show that naming a handler is refused.
    ApplyText(form.ListView1, Record({"OnDblClick = nil"}));
    form.ListView1.DblClick();
    EXPECT_EQ(commands, 1);
}

TEST(ListViewRecord, TableHasEveryPropertyAndEventInOrder) {
    TListView list;
    const TPropertyTable& table = list.PropertyTable();
    // The table holds 56 properties followed by 43 events, with each listed name at its position;
    // entry 74's GetEvent returns the list's own OnDblClick member.
    ASSERT_EQ(table.size(), 56u + 43u);
    const std::pair<int, std::string_view> spots[] = {{0, "Name"},
                                                      {1, "Tag"},
                                                      {7, "Hint"},
                                                      {8, "HelpContext"},
                                                      {11, "Anchors"},
                                                      {17, "Columns"},
                                                      {25, "Font"},
                                                      {34, "Items"},
                                                      {41, "ParentBiDiMode"},
                                                      {48, "ShowHint"},
                                                      {52, "TabOrder"},
                                                      {55, "Visible"},
                                                      {56, "OnAdvancedCustomDraw"},
                                                      {74, "OnDblClick"},
                                                      {98, "OnStartDrag"}};
    for (const auto& [position, name] : spots)
        EXPECT_EQ(table[static_cast<std::size_t>(position)].Name, name);
    EXPECT_EQ(table[74].GetEvent(list), &list.OnDblClick);
}

} // namespace

} // namespace list_view_record_test
