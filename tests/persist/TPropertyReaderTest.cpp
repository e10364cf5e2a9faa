// Applying records: values of every kind, letter case, collections, and every failure
// with its exact (doubly) wrapped message.
#include "PropertySample.h"
#include "PropertyTestSupport.h"
#include "base/Messages.h"

#include <gtest/gtest.h>

namespace tproperty_reader_test {

using namespace sample;

namespace {

// Expected messages below are built from these copies: Wrapped adds the object and property name
// in front, and a failure inside a collection item wraps a second or third time.
const std::string kInvalidValue(Msg::InvalidPropertyValue);
const std::string kUnknown(Msg::UnknownProperty);
const std::string kInvalidPath(Msg::InvalidPropertyPath);
const std::string kReadOnly(Msg::ReadOnlyProperty);
const std::string kReadError(Msg::ReadError);

// The window owns both components, so "Other" is a sibling name that a record cannot take over.
struct ReaderTest : ::testing::Test {
    TWindow form{"Form1"};
    TSample sample{&form, "Sample1"};
    TSample other{&form, "Other"};
};

// A collection item is its properties between a list-begin and a list-end marker, the same framing
// every item below uses.
void AddItem(TWriter& w, const TRecordPart& properties) {
    w.PutListBegin();
    properties(w);
    w.PutListEnd();
}

} // namespace

TEST_F(ReaderTest, NamesAndIdentifiersInAnyCaseAndAnyClassName) {
    // Names and identifiers are written in mixed case on purpose, and the record claims class
    // "TSomethingElse"; the loads only succeed if name matching ignores case and the class name in
    // the record is not checked against TSample.
    const std::string bytes = BuildRecord(
        [](TWriter& w) {
            w.PutName("count");
            w.PutInteger(300);
            w.PutName("STYLE");
            w.PutIdentifier("STB");
            w.PutName("options");
            w.PutTag(TValueType::Set);
            // Set members follow the Set tag as names until the empty name; opZ and opx give
            // 0b101, so opX is bit 0 and opZ bit 2.
            w.PutName("OPZ");
            w.PutName("opx");
            w.PutName("");
            w.PutName("FLAG");
            w.PutIdentifier("True");
            w.PutName("colour");
            w.PutIdentifier("CLRED");
            w.PutName("caption");
            w.PutString(std::string(300, 'x')); // a long string value
            // A dotted name walks into the nested Inner object, so one record can set Inner.Size
            // and Inner.Mark directly.
            w.PutName("inner.SIZE");
            w.PutInteger(-5);
            w.PutName("INNER.mark"); // an extra property of a nested object
            w.PutInteger(8);
            w.PutName("extra");
            w.PutListBegin();
            w.PutInteger(70000);
            w.PutListEnd();
        },
        "Sample1", "TSomethingElse");
    LoadBytes(sample, bytes);
    EXPECT_EQ(sample.Count, 300);
    EXPECT_EQ(sample.Style, 1);
    EXPECT_EQ(sample.Options, 0b101);
    EXPECT_TRUE(sample.Flag);
    EXPECT_EQ(sample.Colour, 0xFF);
    EXPECT_EQ(sample.Caption, std::string(300, 'x'));
    EXPECT_EQ(sample.Inner.Size, -5);
    EXPECT_EQ(sample.Inner.Mark, 8);
    EXPECT_EQ(sample.Extra, 70000);
    EXPECT_EQ(sample.Name(), "Sample1");
}

// Count appears twice and the second value, 2, is the one kept; Caption is not in the record and
// keeps "kept". Colour takes 40000, a plain integer with no colour name.
TEST_F(ReaderTest, LaterRecordWinsAndUnnamedPropertiesKeepTheirValues) {
    sample.Caption = "kept";
    sample.Colour = 3;
    LoadBytes(sample, BuildRecord([](TWriter& w) {
                  w.PutName("Count");
                  w.PutInteger(1);
                  w.PutName("Colour");
                  w.PutInteger(40000);
                  w.PutName("Count");
                  w.PutInteger(2);
                  w.PutName("Flag");
                  w.PutBoolean(false);
              }));
    EXPECT_EQ(sample.Count, 2);
    EXPECT_EQ(sample.Colour, 40000);
    EXPECT_FALSE(sample.Flag);
    EXPECT_EQ(sample.Caption, "kept");
}

TEST_F(ReaderTest, BinaryPropertyReadsAFreshStreamOfItsOwnBytes) {
    // The block holds a NUL and 0xFF, so the string is built with an explicit length of 4 rather
    // than from a C string.
    const std::string block("\x00\x01\xFE\xFF", 4);
    LoadBytes(sample, BuildRecord([&](TWriter& w) {
                  w.PutName("BLOB");
                  w.PutBinary([&](TStream& s) { s.WriteBuffer(block.data(), 4); });
                  w.PutName("Count");
                  w.PutInteger(9);
              }));
    EXPECT_EQ(sample.Blob, block);
    // Position 0 and size 4 show the property's reader got a stream holding only its own bytes,
    // starting at their beginning.
    EXPECT_EQ(sample.BlobPosition, 0);
    EXPECT_EQ(sample.BlobSize, 4);
    EXPECT_EQ(sample.Count, 9); // the reader went on right after the value
}

struct TFailureCase {
    const char* label;
    TRecordPart properties;
    std::string expected;
};

TEST_F(ReaderTest, WrappedFailures) {
    // Puts a valid first item before the failing one, so the expected message shows how the Items
    // collection and the TItem class wrap the item's own failure.
    const auto itemWith = [](const TRecordPart& inner) {
        return [inner](TWriter& w) {
            w.PutName("Items");
            w.PutTag(TValueType::Collection);
            AddItem(w, [](TWriter& w) {
                w.PutName("Title");
                w.PutString("ok");
            });
            AddItem(w, inner);
            w.PutListEnd();
        };
    };
    const auto prop = [](const char* name, const TRecordPart& value) {
        return [name, value](TWriter& w) {
            w.PutName(name);
            value(w);
        };
    };
    const auto int8 = [](TWriter& w) { w.PutInteger(1); };
    const auto ident = [](const char* text) {
        return [text](TWriter& w) { w.PutIdentifier(text); };
    };
    // The message for assigning nil to the nested object is compared character for character,
    // spacing included.
    const std::string assignNil = "nil kann nicht zu  TInner zugewiesen werden";
    const TFailureCase cases[] = {
        {"unknown", prop("Foo", int8), "EReadError: " + Wrapped("Sample1", "Foo", kUnknown)},
        {"unknown first part", prop("Foo.Bar", int8), "EReadError: " + Wrapped("Sample1", "Foo.Bar", kUnknown)},
        {"path through integer", prop("Count.X", int8), "EReadError: " + Wrapped("Sample1", "Count.X", kInvalidPath)},
        {"path through none", prop("Link.Count", int8),
         "EReadError: " + Wrapped("Sample1", "Link.Count", kInvalidPath)},
        {"unknown in nested", prop("Inner.Nope", int8), "EReadError: " + Wrapped("Sample1", "Inner.Nope", kUnknown)},
        {"read-only", prop("Locked", int8), "EReadError: " + Wrapped("Sample1", "Locked", kReadOnly)},
        {"boolean as Int8", prop("Flag", int8), "EReadError: " + Wrapped("Sample1", "Flag", kInvalidValue)},
        {"unknown identifier", prop("Style", ident("stQ")), "EReadError: " + Wrapped("Sample1", "Style", kInvalidValue)},
        {"unknown set member",
         prop("Options",
              [](TWriter& w) {
                  // opX is a known member and opQ is not, so the whole set value fails even though
                  // its first member was good.
                  w.PutTag(TValueType::Set);
                  w.PutName("opX");
                  w.PutName("opQ");
                  w.PutName("");
              }),
         "EReadError: " + Wrapped("Sample1", "Options", kInvalidValue)},
        {"set as Int8", prop("Options", int8), "EReadError: " + Wrapped("Sample1", "Options", kInvalidValue)},
        {"plain integer as name", prop("Count", ident("clRed")),
         "EReadError: " + Wrapped("Sample1", "Count", kInvalidValue)},
        {"colour name unknown", prop("Colour", ident("clBlue")),
         "EReadError: " + Wrapped("Sample1", "Colour", kInvalidValue)},
        {"wide string for text", prop("Caption", [](TWriter& w) { w.PutWideString(u"x"); }),
         "EReadError: " + Wrapped("Sample1", "Caption", kInvalidValue)},
        {"collection for nested object",
         prop("Inner",
              [](TWriter& w) {
                  w.PutTag(TValueType::Collection);
                  w.PutListEnd();
              }),
         "EReadError: " + Wrapped("Sample1", "Inner", kInvalidValue)},
        {"integer for nested object", prop("Inner", int8), "EReadError: " + Wrapped("Sample1", "Inner", kInvalidValue)},
        {"string for collection", prop("Items", [](TWriter& w) { w.PutString("x"); }),
         "EReadError: " + Wrapped("Sample1", "Items", kInvalidValue)},
        {"integer for reference", prop("Link", int8), "EReadError: " + Wrapped("Sample1", "Link", kInvalidValue)},
        {"unknown handler", prop("OnFire", ident("Form1Click")),
         "EReadError: " + Wrapped("Sample1", "OnFire", kInvalidValue)},
        {"handler as string", prop("OnFire", [](TWriter& w) { w.PutString("SampleFire"); }),
         "EReadError: " + Wrapped("Sample1", "OnFire", kInvalidValue)},
        {"handler as true", prop("OnFire", ident("True")), "EReadError: " + Wrapped("Sample1", "OnFire", kInvalidValue)},
        {"binary property as Int8", prop("Blob", int8), "EReadError: " + Wrapped("Sample1", "Blob", kInvalidValue)},
        {"value property of wrong kind", prop("Extra", int8),
         "EReadError: " + Wrapped("Sample1", "Extra", kInvalidValue)},
        {"setter failure", prop("Count", [](TWriter& w) { w.PutInteger(-1); }),
         "EReadError: " + Wrapped("Sample1", "Count", "Count negativ")},
        {"nil for nested object", prop("Inner", ident("nil")), "EReadError: " + Wrapped("Sample1", "Inner", assignNil)},
        {"binary beyond the end",
         [](TWriter& w) {
             // Only the Binary tag and a raw length are written, with no data bytes; per the case
             // label, the length reaches past the end of the record, and that gives a read error
             // rather than an invalid value.
             w.PutName("Blob");
             w.PutTag(TValueType::Binary);
             w.PutRaw("\x64\0\0\0", 4);
         },
         "EReadError: " + Wrapped("Sample1", "Blob", kReadError)},
        {"binary of negative length",
         [](TWriter& w) {
             w.PutName("Blob");
             w.PutTag(TValueType::Binary);
             // Per the case label, this raw length is negative and is rejected as an invalid value
             // before any read.
             w.PutRaw("\xFF\xFF\xFF\xFF", 4);
         },
         "EReadError: " + Wrapped("Sample1", "Blob", kInvalidValue)},
        {"in a collection item", itemWith(prop("Foo", int8)),
         "EReadError: " + Wrapped("Sample1", "Items", Wrapped("TItem", "Foo", kUnknown))},
        {"in a nested collection item",
         itemWith(prop("Children",
                       [](TWriter& w) {
                           w.PutTag(TValueType::Collection);
                           AddItem(w, [](TWriter& w) {
                               w.PutName("Value");
                               w.PutString("x");
                           });
                           w.PutListEnd();
                       })),
         "EReadError: " +
             Wrapped("Sample1", "Items", Wrapped("TItem", "Children", Wrapped("TItem", "Value", kInvalidValue)))},
        {"in a collection of a nested object",
         [](TWriter& w) {
             // The collection sits behind a dotted path, and the wrapped message keeps the full
             // name "Inner.Parts".
             w.PutName("Inner.Parts");
             w.PutTag(TValueType::Collection);
             AddItem(w, [](TWriter& w) {
                 w.PutName("Title");
                 w.PutInteger(1);
             });
             w.PutListEnd();
         },
         "EReadError: " + Wrapped("Sample1", "Inner.Parts", Wrapped("TItem", "Title", kInvalidValue))},
        {"item without its list tag",
         [](TWriter& w) {
             // The integer 0 takes the place of an item index, but a string follows where the
             // item's list-begin marker must come.
             w.PutName("Items");
             w.PutTag(TValueType::Collection);
             w.PutInteger(0);
             w.PutString("x");
         },
         "EReadError: " + Wrapped("Sample1", "Items", kInvalidValue)},
    };
    // Each case gets a new window and sample, so a partly applied earlier case cannot affect the
    // next one.
    for (const TFailureCase& c : cases) {
        TWindow window("Form1");
        TSample fresh(&window, "Sample1");
        const std::string bytes = BuildRecord(c.properties);
        EXPECT_EQ(LoadFailure(fresh, bytes), c.expected) << c.label;
        // No end steps ran, and no mark stays behind.
        for (const std::string& entry : fresh.Log)
            EXPECT_EQ(entry.find("Loaded"), std::string::npos) << c.label;
        // A failed load must leave the state at zero and every collection update it began ended,
        // or a later load would see a component still marked as loading.
        EXPECT_EQ(fresh.State(), 0u) << c.label;
        EXPECT_EQ(fresh.Items.Begins, fresh.Items.Ends) << c.label;
    }
}

// FailExtra makes the extra property's own reader fail; its message is wrapped with the object and
// property names like any built-in failure.
TEST_F(ReaderTest, ExtraPropertyReaderFailureIsWrappedWithItsOwnMessage) {
    sample.FailExtra = true;
    EXPECT_EQ(LoadFailure(sample, BuildRecord([](TWriter& w) {
                              w.PutName("Extra");
                              w.PutInteger(1);
                          })),
              "EReadError: " + Wrapped("Sample1", "Extra", "Extra kaputt"));
}

TEST_F(ReaderTest, FailuresOutsideAPropertyRecordAreNotWrapped) {
    const std::string good = BuildRecord([](TWriter& w) {
        w.PutName("Count");
        w.PutInteger(5);
    });
    // Keeps only the 4-byte signature and the two 8-byte name strings, the class and object names,
    // so the stream ends before the first property record.
    const std::string headerOnly = good.substr(0, 4 + 8 + 8);
    // The six extra bytes are the length byte and "Count", so the stream ends after the property
    // name and before its value; only this cut is wrapped with the property name.
    const std::string cutInValue = good.substr(0, 4 + 8 + 8 + 6);
    const struct {
        const char* label;
        std::string bytes;
        std::string expected;
        std::int32_t countAfter;
    } cases[] = {
        {"signature", "TPFX" + good.substr(4), "EReadError: " + std::string(Msg::InvalidImage), 0},
        {"ends between records", headerOnly, "EReadError: " + kReadError, 0},
        {"ends inside a record", cutInValue,
         "EReadError: " + Wrapped("Sample1", "Count", kReadError), 0},
        {"ends before the child list", good.substr(0, good.size() - 1), "EReadError: " + kReadError,
         5},
        {"invalid name", BuildRecord({}, "1abc"),
         "EComponentError: ''1abc'' ist kein g\xFCltiger Komponentenname", 0},
        {"sibling's name",
         BuildRecord(
             [](TWriter& w) {
                 // The record names the sibling "OTHER" in another case than "Other", and the
                 // rename is still refused.
                 w.PutName("Count");
                 w.PutInteger(5);
             },
             "OTHER"),
         "EComponentError: Eine Komponente mit der Bezeichnung OTHER existiert bereits", 0},
        {"child record",
         BuildRecord(
             [](TWriter& w) {
                 w.PutName("Count");
                 w.PutInteger(5);
             },
             "Sample1", "TSample",
             [](TWriter& w) {
                 // The child record names its class and object, then ends its property list and
                 // its child list; the class TButton cannot be found.
                 w.PutName("TButton");
                 w.PutName("Button1");
                 w.PutListEnd();
                 w.PutListEnd();
             }),
         "EClassNotFound: Klasse TButton nicht gefunden", 5},
    };
    for (const auto& c : cases) {
        TWindow window("Form1");
        TSample fresh(&window, "Sample1");
        TSample sibling(&window, "Other");
        EXPECT_EQ(LoadFailure(fresh, c.bytes), c.expected) << c.label;
        EXPECT_EQ(fresh.Count, c.countAfter) << c.label;
        // Whatever the failure, the component keeps its original name.
        EXPECT_EQ(fresh.Name(), "Sample1") << c.label;
    }
}

TEST_F(ReaderTest, CollectionRules) {
    // With withIndex, an integer of 1000 times the item's position comes before each item.
    const auto items = [](std::vector<std::string> titles, bool withIndex) {
        return [titles, withIndex](TWriter& w) {
            w.PutName("Items");
            w.PutTag(TValueType::Collection);
            for (std::size_t i = 0; i < titles.size(); ++i) {
                if (withIndex)
                    w.PutInteger(static_cast<std::int32_t>(1000 * i));
                AddItem(w, [&](TWriter& w) {
                    w.PutName("Title");
                    w.PutString(titles[i]);
                });
            }
            w.PutListEnd();
        };
    };
    const auto titles = [&] {
        std::string all;
        for (int i = 0; i < sample.Items.Count(); ++i)
            all += sample.Items.At(i).Title + ";";
        return all;
    };
    LoadBytes(sample, BuildRecord(items({"a", "b"}, false)));
    EXPECT_EQ(titles(), "a;b;");
    // An empty value leaves the items; one with items replaces them, also twice over.
    LoadBytes(sample, BuildRecord(items({}, false)));
    EXPECT_EQ(titles(), "a;b;");
    LoadBytes(sample, BuildRecord(items({"c"}, true)));
    LoadBytes(sample, BuildRecord(items({"c"}, true)));
    EXPECT_EQ(titles(), "c;");
    // The second "c" load replaces the items again, and the new item's Value comes from its
    // defaults.
    EXPECT_EQ(sample.Items.At(0).Value, 0); // a new item starts with its defaults
    EXPECT_EQ(sample.Items.Begins, 4);
    EXPECT_EQ(sample.Items.Ends, 4);
}

TEST_F(ReaderTest, WhatStaysAppliedAfterAFailureInAnItem) {
    const std::string bytes = BuildRecord([](TWriter& w) {
        w.PutName("Count");
        w.PutInteger(3);
        w.PutName("Items");
        w.PutTag(TValueType::Collection);
        AddItem(w, [](TWriter& w) {
            w.PutName("Title");
            w.PutString("first");
        });
        // The second item fails on the string for Value, so the later Value of 5 and the Caption
        // after the collection are never read.
        AddItem(w, [](TWriter& w) {
            w.PutName("Title");
            w.PutString("second");
            w.PutName("Value");
            w.PutString("bad");
            w.PutName("Value");
            w.PutInteger(5);
        });
        w.PutListEnd();
        w.PutName("Caption");
        w.PutString("after");
    });
    // The "old" item does not survive: the collection was replaced before the second item failed,
    // and the first item stays applied.
    static_cast<TItem&>(sample.Items.Add()).Title = "old";
    EXPECT_NE(LoadFailure(sample, bytes), "");
    EXPECT_EQ(sample.Count, 3);
    ASSERT_EQ(sample.Items.Count(), 2);
    EXPECT_EQ(sample.Items.At(0).Title, "first");
    EXPECT_EQ(sample.Items.At(1).Title, "second");
    EXPECT_EQ(sample.Items.At(1).Value, 0);
    EXPECT_EQ(sample.Caption, "");
}

TEST_F(ReaderTest, EventsAttachTheRootsHandlerOrDetach) {
    // The handler starts out bound to the window; loading "samplefire" in lower case rebinds it to
    // the root's own SampleFire, and Fired shows the call reaches that handler.
    sample.OnFire = {&form, "Form1Fire", [] {}};
    LoadBytes(sample, BuildRecord([](TWriter& w) {
                  w.PutName("OnFire");
                  w.PutIdentifier("samplefire");
              }));
    EXPECT_EQ(sample.OnFire.HandlerOwner, &sample);
    sample.OnFire();
    EXPECT_EQ(sample.Fired, 1);
    // Loading "nil" detaches the handler and clears its owner.
    LoadBytes(sample, BuildRecord([](TWriter& w) {
                  w.PutName("OnFire");
                  w.PutIdentifier("nil");
              }));
    EXPECT_FALSE(sample.OnFire);
    EXPECT_EQ(sample.OnFire.HandlerOwner, nullptr);
}

TEST_F(ReaderTest, NestingIsLimited) {
    // Each level opens a collection and its one item; the second loop closes an item and its
    // collection per level, so depth counts collections inside items.
    const auto nested = [](int depth) {
        return BuildRecord([depth](TWriter& w) {
            for (int i = 0; i < depth; ++i) {
                w.PutName(i == 0 ? "Items" : "Children");
                w.PutTag(TValueType::Collection);
                w.PutListBegin();
            }
            for (int i = 0; i < depth; ++i) {
                w.PutListEnd();
                w.PutListEnd();
            }
        });
    };
    // Exactly kMaxNestingDepth levels still load; one more fails with a message wrapped once per
    // level.
    EXPECT_EQ(LoadFailure(sample, nested(kMaxNestingDepth)), "");
    const std::string failure = LoadFailure(sample, nested(kMaxNestingDepth + 1));
    // rfind with position 0 only matches at the start, so this checks that the failure begins with
    // the outer wrapping, whatever the wrappings in between.
    EXPECT_EQ(failure.rfind("EReadError: " +
                                Wrapped("Sample1", "Items", "Fehler beim Lesen von TItem.Children"),
                            0),
              0u);
    EXPECT_TRUE(failure.ends_with("TItem.Children: " + kInvalidValue));
    // Even a very deep record fails as a read error instead of being read level by level to the
    // end.
    EXPECT_EQ(LoadFailure(sample, nested(100000)).substr(0, 12), "EReadError: ");
}

} // namespace tproperty_reader_test
