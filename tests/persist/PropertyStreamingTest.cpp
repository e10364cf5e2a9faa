// Whole records: references resolved under the root and among windows, the naming steps,
// the order of the end steps, the naming lock, round trips, and the record text sequences.
#include "PropertySample.h"
#include "PropertyTestSupport.h"
#include "base/Messages.h"
#include "persist/file/RecordText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace property_streaming_test {

using namespace sample;

namespace {

std::string LinkRecord(std::string_view text) {
    return BuildRecord([text](TWriter& w) {
        w.PutName("Link");
        w.PutIdentifier(text);
    });
}

struct StreamingTest : ::testing::Test {
    TWindow form{"Form1"};
    TSample sample{&form, "Sample1"};
    TSample child{&sample, "Child"};
    TSample grand{&child, "Grand"};
    TSample other{&form, "Other"};
};

} // namespace

// Each case pairs a reference text with the component it must reach. The cases show that names
// match without regard to case, that "." and "->" both separate steps, and that an empty step or
// an unknown name gives null. An "Owner" step stays at the component reached so far, so
// "Owner.Child.Owner" goes sample, child, child. "Grand" fails because grand sits under child, not
// directly under the root.
TEST_F(StreamingTest, ReferencesResolvedUnderTheRoot) {
    const struct {
        const char* text;
        TComponent* expected;
    } cases[] = {
        {"Child", &child},       {"CHILD", &child},        {"Owner", &sample},
        {"Child.Grand", &grand}, {"Child->Grand", &grand}, {"Owner.Child.Owner", &child},
        {"Nobody", nullptr},     {"False", nullptr},       {"Child..Grand", nullptr},
        {"Grand", nullptr}, // not owned by the root
    };
    for (const auto& c : cases) {
        // Link is set to a non-null value before every load, so a null expectation only passes if
        // the load really cleared it.
        sample.Link = &other;
        LoadBytes(sample, LinkRecord(c.text));
        EXPECT_EQ(sample.Link, c.expected) << c.text;
    }
}

TEST_F(StreamingTest, WindowQualifiedReferences) {
    // Not registered as an open window: the reference becomes none.
    sample.Link = &child;
    // Form1 is not yet registered, so the first step names no open window and the reference
    // becomes null.
    LoadBytes(sample, LinkRecord("Form1.Other"));
    EXPECT_EQ(sample.Link, nullptr);

    // Once the form is registered, the first step names an open window, matched without regard to
    // case. The rest of the steps resolve under that window, so "Form1.Sample1.Child" reaches
    // child by way of the root's own name.
    RegisterWindow(form);
    const struct {
        const char* text;
        TComponent* expected;
    } cases[] = {
        {"Form1.Other", &other},   {"FORM1.other", &other},  {"Form1.Sample1.Child", &child},
        {"Form1.Nobody", nullptr}, {"Form2.Other", nullptr},
    };
    for (const auto& c : cases) {
        // No case expects grand, so a load that leaves Link unchanged fails its case.
        sample.Link = &grand;
        LoadBytes(sample, LinkRecord(c.text));
        EXPECT_EQ(sample.Link, c.expected) << c.text;
    }
    // EXPECT_EQ does not return early, so the registration is still undone when a case fails.
    UnregisterWindow(form);
}

// When a resolved component has the wrong class, the Link and Items setters throw EConvertError.
// That error comes through as is, unlike the EReadError wrapping that the Name property failure
// further down gets.
TEST_F(StreamingTest, SetterFailuresWhileResolvingAreNotWrapped) {
    // stranger is owned by the root, so "Stranger" does resolve, but to a class that Link does not
    // accept.
    TStranger stranger(&sample);
    stranger.SetName("Stranger");
    EXPECT_EQ(LoadFailure(sample, LinkRecord("Stranger")),
              "EConvertError: TStranger kann nicht zu  TSample zugewiesen werden");
    // Items is also given by name. An unresolved name reaches its setter as nil and fails
    // conversion, whereas Link accepts null.
    const auto itemsByName = [](const char* text) {
        return BuildRecord([text](TWriter& w) {
            w.PutName("Items");
            w.PutIdentifier(text);
        });
    };
    EXPECT_EQ(LoadFailure(sample, itemsByName("Child")),
              "EConvertError: TSample kann nicht zu  TItems zugewiesen werden");
    EXPECT_EQ(LoadFailure(sample, itemsByName("Nobody")),
              "EConvertError: nil kann nicht zu  TItems zugewiesen werden");
}

// The record writes the window reference first, the root reference second and Count last. The log
// shows the order of the end steps: every property is read first; then root references are
// applied; then ReadStateDone runs with csLoading|csReading set; then Loaded runs with only
// csLoading; and window references come last.
TEST_F(StreamingTest, OrderOfTheEndSteps) {
    RegisterWindow(form);
    LoadBytes(sample, BuildRecord([](TWriter& w) {
                  w.PutName("Link");
                  w.PutIdentifier("Form1.Other"); // waits for the windows
                  w.PutName("Link");
                  w.PutIdentifier("Child"); // resolved under the root first
                  w.PutName("Count");
                  w.PutInteger(1);
              }));
    UnregisterWindow(form);
    const std::vector<std::string> expected = {
        "Count=1",
        "Link=Child",
        "ReadStateDone state=" + std::to_string(csLoading | csReading),
        "Loaded state=" + std::to_string(csLoading),
        "Link=Other",
    };
    EXPECT_EQ(sample.Log, expected);
    // Every state flag is cleared once the load returns.
    EXPECT_EQ(sample.State(), 0u);
}

// The unknown property "Foo" fails the load after Link has been read. The pending reference is
// dropped, no end hook runs (the log stays empty), and the state is still cleared.
TEST_F(StreamingTest, PendingReferencesAreDroppedOnFailure) {
    RegisterWindow(form);
    const std::string bytes = BuildRecord([](TWriter& w) {
        w.PutName("Link");
        w.PutIdentifier("Child");
        w.PutName("Foo");
        w.PutInteger(1);
    });
    EXPECT_NE(LoadFailure(sample, bytes), "");
    UnregisterWindow(form);
    EXPECT_EQ(sample.Link, nullptr);
    EXPECT_TRUE(sample.Log.empty());
    EXPECT_EQ(sample.State(), 0u);
}

TEST_F(StreamingTest, RecordNeverRenamesTheRoot) {
    // A window bearing the name makes it unique first ("Sample1_1"), which passes too.
    TWindow clash("SAMPLE1");
    RegisterWindow(clash);
    // The names include different cases, an empty name and an unrelated name; every one loads
    // without failure and the root keeps "Sample1".
    for (const char* name : {"Sample1", "SAMPLE1", "sample1", "", "Renamed", "_x9"}) {
        EXPECT_EQ(LoadFailure(sample, BuildRecord({}, name)), "") << name;
        EXPECT_EQ(sample.Name(), "Sample1") << name;
    }
    // The Name property is checked, and left alone too.
    EXPECT_EQ(LoadFailure(sample, BuildRecord([](TWriter& w) {
                              w.PutName("Name");
                              w.PutString("Zed");
                          })),
              "");
    EXPECT_EQ(sample.Name(), "Sample1");
    // "name" matches the Name property despite its case. The check finds that the sibling other
    // already bears "Other", and the failure is wrapped with the object and the property path.
    EXPECT_EQ(LoadFailure(sample, BuildRecord([](TWriter& w) {
                              w.PutName("name");
                              w.PutString("Other");
                          })),
              "EReadError: " +
                  Wrapped("Sample1", "name",
                          "Eine Komponente mit der Bezeichnung Other existiert bereits"));
    UnregisterWindow(clash);
    // Outside loading, the Name property renames as usual.
    const TPropertyInfo* nameProperty = FindProperty(sample.PropertyTable(), "NAME");
    ASSERT_NE(nameProperty, nullptr);
    nameProperty->SetText(sample, "Renamed");
    EXPECT_EQ(sample.Name(), "Renamed");
}

TEST_F(StreamingTest, UniqueNameStepComesBeforeTheNamingChecks) {
    // taken is a sibling of the root that already bears "Other_1".
    TSample taken(&form, "Other_1");
    TWindow window("other");
    RegisterWindow(window);
    // "Other" is borne by a window, so the record's name becomes "Other_1", which a
    // sibling has.
    EXPECT_EQ(LoadFailure(sample, BuildRecord({}, "Other")),
              "EComponentError: Eine Komponente mit der Bezeichnung Other_1 existiert bereits");
    // With a window bearing "OTHER_1", the unique step skips "Other_1", since its comparison
    // ignores case. It lands on "Other_2", which nobody bears, so the load passes.
    TWindow window1("OTHER_1");
    RegisterWindow(window1);
    EXPECT_EQ(LoadFailure(sample, BuildRecord({}, "Other")), ""); // "Other_2"
    UnregisterWindow(window);
    UnregisterWindow(window1);
}

// The child record names "child", which matches the existing component Child without regard to
// case. Its Count is applied to that component, and that component's state is cleared afterwards
// as well.
TEST_F(StreamingTest, ChildRecordOfAFieldClassIsAppliedToThatField) {
    sample.AcceptChildren = true;
    LoadBytes(sample, BuildRecord(
                          [](TWriter& w) {
                              w.PutName("Count");
                              w.PutInteger(1);
                          },
                          "Sample1", "TSample",
                          [](TWriter& w) {
                              w.PutName("TSample");
                              w.PutName("child");
                              w.PutName("Count");
                              w.PutInteger(2);
                              w.PutListEnd();
                              w.PutListEnd();
                          }));
    EXPECT_EQ(sample.Count, 1);
    EXPECT_EQ(child.Count, 2);
    EXPECT_EQ(child.State(), 0u);
    // A field class without such a component fails as an unknown class.
    EXPECT_EQ(LoadFailure(sample, BuildRecord({}, "Sample1", "TSample",
                                              [](TWriter& w) {
                                                  w.PutName("TSample");
                                                  w.PutName("Nobody");
                                                  w.PutListEnd();
                                                  w.PutListEnd();
                                              })),
              "EClassNotFound: Klasse TSample nicht gefunden");
}

TEST_F(StreamingTest, NamingLockIsHeldWhileARecordIsApplied) {
    // While the first record ends its reading, a second load on another thread must wait.
    struct TProbe : TSample {
        using TSample::TSample;
        std::future<void> second;
        bool waited = false;
        std::string bytes;
        TSample* target = nullptr;
        // The hook starts the second load on another thread and waits up to 100 ms. A timeout
        // shows that the second load is blocked while the first one is still inside its end steps.
        void ReadStateDone() override {
            // The second record is named "Other" to match its target, so its naming checks pass.
            second = std::async(std::launch::async, [this] { LoadBytes(*target, bytes); });
            waited = second.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout;
        }
    } probe(&form, "Probe1");
    probe.target = &other;
    probe.bytes = BuildRecord(
        [](TWriter& w) {
            w.PutName("Count");
            w.PutInteger(4);
        },
        "Other");
    LoadBytes(probe, BuildRecord({}, "Probe1"));
    EXPECT_TRUE(probe.waited);
    // get waits for the second load, which can finish once the first has released the lock, and
    // rethrows any failure it raised.
    probe.second.get();
    EXPECT_EQ(other.Count, 4);
}

TEST_F(StreamingTest, RoundTripThroughTheStreamGivesTheSameState) {
    sample.Count = 70000;
    sample.Colour = 0xFF;
    sample.Style = 1;
    sample.Flag = true;
    sample.Options = 0b110;
    // The explicit length of 11 keeps every byte of the literal, including the quotes, CR, LF and
    // the byte above 127.
    sample.Caption = std::string("F\xFCr 'wen'\r\n", 11);
    sample.Inner.Size = 12;
    sample.Inner.Mark = 3;
    static_cast<TItem&>(sample.Inner.Parts.Add()).Title = "part";
    TItem& item = static_cast<TItem&>(sample.Items.Add());
    item.Title = "one";
    static_cast<TItem&>(item.Children.Add()).Value = 42;
    sample.Link = &child;
    sample.OnFire = {&sample, "SampleFire", [] {}};
    sample.Extra = 6;
    sample.Blob = std::string(5000, '\xAB');

    TMemoryStream stream;
    StoreComponent(stream, sample);
    TWindow form2("Form2");
    // The copy lives under a different window but has a child named "Child", so the stored Link,
    // written by name, has a target there.
    TSample copy(&form2, "Sample1");
    TSample copyChild(&copy, "Child");
    stream.SetPosition(0);
    LoadComponent(stream, copy);
    EXPECT_EQ(stream.Position(), stream.Size()); // the reader gave back what it did not use

    EXPECT_EQ(copy.Count, 70000);
    EXPECT_EQ(copy.Colour, 0xFF);
    EXPECT_EQ(copy.Style, 1);
    EXPECT_TRUE(copy.Flag);
    EXPECT_EQ(copy.Options, 0b110);
    EXPECT_EQ(copy.Caption, sample.Caption);
    EXPECT_EQ(copy.Inner.Size, 12);
    EXPECT_EQ(copy.Inner.Mark, 3);
    ASSERT_EQ(copy.Inner.Parts.Count(), 1);
    EXPECT_EQ(copy.Inner.Parts.At(0).Title, "part");
    ASSERT_EQ(copy.Items.Count(), 1);
    EXPECT_EQ(copy.Items.At(0).Title, "one");
    ASSERT_EQ(copy.Items.At(0).Children.Count(), 1);
    EXPECT_EQ(copy.Items.At(0).Children.At(0).Value, 42);
    EXPECT_EQ(copy.Link, &copyChild);
    // The event handler's owner is rebound to the root being loaded, not to the component it was
    // saved from.
    EXPECT_EQ(copy.OnFire.HandlerOwner, &copy);
    EXPECT_EQ(copy.Extra, 6);
    EXPECT_EQ(copy.Blob, sample.Blob);
}

TEST_F(StreamingTest, RecordTextSequences) {
    sample.Count = 5;
    sample.Caption = "Buch";
    static_cast<TItem&>(sample.Items.Add()).Title = "a";
    TMemoryStream text;
    SaveRecordAsText(sample, text);
    // The text form indents two spaces per level and ends lines with CR LF. Each collection item
    // is written as item ... end inside < >, and an empty collection as <>.
    EXPECT_EQ(std::string(text.View()), "object Sample1: TSample\r\n"
                                        "  Count = 5\r\n"
                                        "  Caption = 'Buch'\r\n"
                                        "  Items = <\r\n"
                                        "    item\r\n"
                                        "      Title = 'a'\r\n"
                                        "      Children = <>\r\n"
                                        "    end>\r\n"
                                        "end\r\n");

    TWindow form2("Form2");
    TSample copy(&form2, "Copy");
    text.SetPosition(0);
    LoadRecordFromText(text, copy);
    EXPECT_EQ(copy.Count, 5);
    EXPECT_EQ(copy.Caption, "Buch");
    ASSERT_EQ(copy.Items.Count(), 1);
    // Loading from text keeps the root's own name, although the text names it Sample1.
    EXPECT_EQ(copy.Name(), "Copy");

    // Text that does not convert leaves the root untouched.
    TMemoryStream broken;
    // Caption has no value, so the parser throws.
    const std::string bad = "object X: TSample\r\n  Count = 9\r\n  Caption = \r\nend\r\n";
    broken.Write(bad.data(), static_cast<std::int64_t>(bad.size()));
    broken.SetPosition(0);
    EXPECT_THROW(LoadRecordFromText(broken, copy), EParserError);
    // Count = 9 comes before the broken line, yet Count stays 5, so nothing is applied before the
    // whole text parses.
    EXPECT_EQ(copy.Count, 5);
    EXPECT_EQ(copy.Caption, "Buch");
}

} // namespace property_streaming_test
