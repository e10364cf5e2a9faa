#pragma once
// The property level of reading a record: applying a component stream to an existing
// component through a TReader's primitives. Component references are noted while the
// record is read and set once it has been read; they die with the reader.
#include "persist/properties/TPropertyFiler.h"

#include <string>
#include <vector>

class TCollection;
class TComponent;
class TPersistent;
struct TPropertyInfo;

class TPropertyReader final : public TPropertyFiler {
public:
    // Reads with reader and applies the record to root, which is not replaced.
    TPropertyReader(TReader& reader, TComponent& root);

    // The root record after the signature: its header (the class name is not compared
    // with anything, the name passes the naming rule but never renames the root), its
    // properties and child records, the references, the end steps. The first failure
    // ends it; the end steps then do not run.
    void ReadRootComponent();

    // One property record, applied along its dotted path; every failure is raised again
    // as EReadError "Fehler beim Lesen von %s%s%s: %s".
    void ApplyProperty(TPersistent& object);
    // One value set into the property.
    void ApplyPropertyValue(TPersistent& object, const TPropertyInfo& property);
    // A collection value's items replace the collection's (an empty value leaves them).
    void ApplyCollection(TCollection& collection);

    void DeclareValueProperty(std::string_view name, const TValueReader& reader,
                              const TValueWriter& writer, bool hasData) override;
    void DeclareBinaryProperty(std::string_view name, const TBinaryReader& reader,
                               const TBinaryWriter& writer, bool hasData) override;

private:
    // A component reference by text, set once the record has been read.
    struct TPendingReference {
        TPersistent* Object;
        const TPropertyInfo* Property;
        std::string Text;
    };

    // The loading of one component record after its class name (and, for a child, its
    // name): the loading marks, the properties, the child records, the end steps. A
    // failure clears the marks, and the end steps do not run.
    void ReadComponentState(TComponent& component, bool isRoot);
    // One child component record after the root's properties: its class must be that of
    // one of the root's named component fields (else EClassNotFound "Klasse %s nicht
    // gefunden"); the record is applied to the root's component of that name.
    void ReadChildComponent();
    // A nil value sets none; an identifier, false, true or null value is noted as a
    // reference by that text; any other value fails.
    void ApplyReferenceOrNil(TPersistent& object, const TPropertyInfo& property);
    // Sets every pending reference whose path leads to a component under the root; one
    // that does not, and whose text names a window ("Window.Name"), stays pending; the
    // rest are set to none. Setter failures are raised as they are.
    void ResolveReferences();
    // Sets the remaining pending references among the open windows; a reference whose
    // window is not open (or does not own the component) is set to none.
    void ResolveWindowReferences();

    TReader& m_reader;
    TComponent& m_root; // also the lookup root: its handlers and components may be named
    std::string m_pendingPropertyName; // the extra property a declaration may take
    std::vector<TPendingReference> m_pendingReferences;
    int m_applyDepth = 0; // nesting of collections and child records being applied
};
