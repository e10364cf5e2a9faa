// Writing records: what each kind of property writes, defaults, stored rules, paths,
// references and events, byte for byte.
#include "persist/properties/TPropertyWriter.h"
#include "PropertySample.h"
#include "persist/properties/PropertyStreaming.h"
#include "persist/stream/TMemoryStream.h"
#include "support/TestStreams.h"

#include <gtest/gtest.h>

namespace tproperty_writer_test {

using namespace sample;

namespace {

// A name string: the length byte, then the bytes.
std::string N(std::string_view text) {
    return std::string(1, static_cast<char>(text.size())) + std::string(text);
}

std::string Store(TComponent& root) {
    TMemoryStream stream;
    StoreComponent(stream, root);
    return std::string(stream.View());
}

// The record of TSample "Sample1" with the given property records in between.
std::string Record(const std::string& properties) {
    return "TPF0" + N("TSample") + N("Sample1") + properties + std::string("\0\0", 2);
}

const std::string kEmptyItems = N("Items") + "\x0E" + std::string(1, '\0');

struct WriterTest : ::testing::Test {
    TWindow form{"Form1"};
    TSample sample{&form, "Sample1"};
};

} // namespace

TEST_F(WriterTest, DefaultsWriteOnlyTheAlwaysWrittenCollection) {
    // Name is never written, the nested object at its defaults contributes nothing, the
    // read-only Locked and the unstored Hidden are left out; a collection always appears.
    EXPECT_EQ(Store(sample), Record(kEmptyItems));
}

TEST_F(WriterTest, EveryKindOfValueInTableOrder) {
    sample.SetTag(-129);
    sample.Count = 300;
    sample.Colour = 0xFF;
    sample.Style = 2;
    sample.Flag = true;
    sample.Options = 0b101;
    sample.Caption = "Hi";
    sample.Inner.Size = 3;
    const std::string expected = N("Tag") + "\x03\x7F\xFF" +         //
                                 N("Count") + "\x03\x2C\x01" +       //
                                 N("Colour") + "\x07" + N("clRed") + //
                                 N("Style") + "\x07" + N("stC") +    //
                                 N("Flag") + "\x09" +                //
                                 N("Options") + "\x0B" + N("opX") + N("opZ") +
                                 std::string(1, '\0') + N("Caption") + "\x06" + N("Hi") + //
                                 N("Inner.Size") + "\x02\x03" + kEmptyItems +             //
                                 N("Hidden") + "\x02" + std::string(1, '\0'); // stored above 100
    EXPECT_EQ(Store(sample), Record(expected));
}

TEST_F(WriterTest, NamedIntegerWithoutANameAndFalseBoolean) {
    sample.Colour = 5;
    EXPECT_EQ(Store(sample), Record(N("Colour") + "\x02\x05" + kEmptyItems));
    sample.Colour = -16777211; // the default, by its name: nothing
    EXPECT_EQ(Store(sample), Record(kEmptyItems));
}

TEST_F(WriterTest, StoredRuleDecides) {
    sample.Count = 101;
    sample.Hidden = 0; // no default: written whenever its rule holds
    EXPECT_EQ(Store(sample), Record(N("Count") + "\x02\x65" + kEmptyItems + N("Hidden") + "\x02" +
                                    std::string(1, '\0')));
}

TEST_F(WriterTest, CollectionItemsUseAnEmptyPathInsideANestedObject) {
    TItem& part = static_cast<TItem&>(sample.Inner.Parts.Add());
    part.Title = "P";
    part.Value = 2;
    sample.Inner.Label = "L";
    sample.Inner.Mark = 9;
    const std::string expected = N("Inner.Parts") + "\x0E" + "\x01" + N("Title") + "\x06" + N("P") +
                                 N("Value") + "\x02\x02" + N("Children") + "\x0E" +
                                 std::string(1, '\0') + std::string(1, '\0') +
                                 std::string(1, '\0') +               //
                                 N("Inner.Label") + "\x06" + N("L") + //
                                 N("Inner.Mark") + "\x02\x09" + kEmptyItems;
    EXPECT_EQ(Store(sample), Record(expected));
}

TEST_F(WriterTest, ExtraPropertiesFollowTheTableInDeclarationOrder) {
    sample.Extra = 4;
    sample.Blob = std::string("\x01\x00\xFF", 3);
    EXPECT_EQ(Store(sample),
              Record(kEmptyItems + N("Extra") + "\x01\x02\x04" + std::string(1, '\0') + N("Blob") +
                     "\x0A" + std::string("\x03\0\0\0", 4) + sample.Blob));
}

TEST_F(WriterTest, ComponentReferenceNames) {
    TSample child(&sample, "Child");
    TSample other(&form, "Other");
    TSample orphan(nullptr, "Orphan");
    TSample unnamed(&sample);
    const struct {
        TComponent* target;
        std::string written; // empty: no record
    } cases[] = {
        {&child, "Child"},       // owned by the lookup root
        {&sample, "Owner"},      // the lookup root itself
        {&other, "Form1.Other"}, // owned by another component: its owner's name first
        {&orphan, ""},           // nothing could find it again
        {&unnamed, ""},          // no name
        {nullptr, ""},           // none set
    };
    for (const auto& c : cases) {
        sample.Link = c.target;
        const std::string link = c.written.empty() ? "" : N("Link") + "\x07" + N(c.written);
        EXPECT_EQ(Store(sample), Record(kEmptyItems + link)) << c.written;
    }
}

TEST_F(WriterTest, EventsOnlyForTheRootsOwnHandlers) {
    // Bound by the window: never written.
    sample.OnFire = {&form, "SampleFire", [] {}};
    EXPECT_EQ(Store(sample), Record(kEmptyItems));
    // The root's, but its class has no handler of that name.
    sample.OnFire = {&sample, "Elsewhere", [] {}};
    EXPECT_EQ(Store(sample), Record(kEmptyItems));
    // The root's own handler.
    sample.OnFire = {&sample, "SampleFire", [] {}};
    EXPECT_EQ(Store(sample), Record(kEmptyItems + N("OnFire") + "\x07" + N("SampleFire")));
    // Nothing attached.
    sample.OnFire = {&sample, "SampleFire", {}};
    EXPECT_EQ(Store(sample), Record(kEmptyItems));
}

TEST_F(WriterTest, ChildControlsThatTheRootOwnsFollowTheProperties) {
    struct TParent : TSample {
        using TSample::TSample;
        std::vector<TComponent*> Controls;
        std::vector<TComponent*> ChildControls() override { return Controls; }
    } parent(&form, "Parent1");
    TSample owned(&parent, "Kid");
    TSample foreign(&form, "Foreign");
    parent.Controls = {&foreign, &owned};
    const std::string kid = N("TSample") + N("Kid") + kEmptyItems + std::string(2, '\0');
    EXPECT_EQ(Store(parent), "TPF0" + N("TSample") + N("Parent1") + kEmptyItems +
                                 std::string(1, '\0') + kid + std::string(1, '\0'));
}

TEST_F(WriterTest, PathIsRestoredWhenANestedObjectFails) {
    sample.Inner.FailWriting = true;
    TMemoryStream stream;
    TWriter writer(stream, kFilerBufferSize);
    TPropertyWriter properties(writer, sample);
    EXPECT_THROW(properties.PutProperties(sample), EWriteError);
    EXPECT_EQ(properties.PropertyPath(), "");
}

TEST_F(WriterTest, OutputStreamFailureReachesTheCaller) {
    for (std::int64_t limit : {0, 10, 29}) { // the record has 30 bytes
        TFullDiskStream stream(limit);
        try {
            StoreComponent(stream, sample);
            ADD_FAILURE() << limit;
        } catch (const EWriteError& e) {
            EXPECT_EQ(e.Message(), "Stream-Write-Fehler");
        }
        // What fitted has been written before the failure went on.
        EXPECT_EQ(stream.Size(), limit);
    }
}

} // namespace tproperty_writer_test
