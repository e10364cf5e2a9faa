// The gift properties dialog on its own, writing into a list: layout, focus, keys, the
// input check and the validation message. Text is typed into the real edits.
#include "app/TForm2.h"
#include "app/Application.h"
#include "app/QtText.h"
#include "app/ValidationMessage.h"
#include "components/TListView.h"
#include "support/BoxAnswerer.h"
#include "support/DialogDriver.h"
#include "support/ListEntries.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {
// Expected validation text for an empty or blank gift name; the "both empty" and "both blank" rows
// expect only this text, so the name is checked before the recipient and one refusal shows one
// message.
const QString NoGift = QStringLiteral(u"Sie müssen schon ein Geschenk eingeben!");
const QString NoRecipient = QStringLiteral(u"Sie müssen eingeben, wem Sie es schenken wollen!");
// Caption plus five sub-items in list order: name, recipient, bought, where, info, price. Prepare
// appends it in change mode, and Unchanged expects it back whenever a use wrote nothing.
const QStringList OldRow{"Alt", "Bob", "Ja", "Markt", "Notiz", "3"};

// Registered with Q_DECLARE_METATYPE just below so that addColumn and QFETCH can carry it through
// the data-driven tests.
enum class TMode { Insert, Change };
} // namespace
Q_DECLARE_METATYPE(TMode)

class TForm2Test : public QObject {
    Q_OBJECT

private:
    // Parent of the dialog, so destroying it in cleanup also destroys the dialog; this is why
    // m_form stays a raw, non-owning pointer.
    std::unique_ptr<QWidget> m_mainWindow;
    // The list the dialog writes into, kept outside the window so each test reads its rows
    // directly after the dialog closes.
    std::unique_ptr<TListView> m_list;
    // Non-owning; valid only between init and cleanup, because the dialog dies with m_mainWindow.
    TForm2* m_form = nullptr;

    // Prepares a use of the dialog as the main window's commands do. Change mode opens
    // OldRow, selected; the edits are left empty for the test to type into.
    void Prepare(TMode mode) {
        // ClearGift empties the edits but keeps the check box (GiftInAndOut shows this), so tests
        // that depend on "Ja"/"Nein" set the box themselves.
        m_form->ClearGift();
        if (mode == TMode::Insert) {
            m_form->SetInsertMode();
            return;
        }
        // Change mode works on the selected entry. AppendRow adds OldRow as the last item, so
        // ItemCount() - 1 selects it before SetChangeMode runs.
        AppendRow(*m_list, OldRow);
        m_list->SetSelected(m_list->ItemCount() - 1);
        m_form->SetChangeMode();
    }
    // RunModal starts a zero-delay timer and then calls ShowModal, which blocks in the dialog's
    // own loop; the script runs from that timer while the dialog is open, and the returned flags
    // say whether it was shown, active and left open.
    TModalRun Run(const std::function<void()>& script) {
        return RunModal(
            *m_form, [this] { m_form->ShowModal(); }, script);
    }
    // What the list holds after a use that wrote nothing. A use that wrote leaves only the
    // written row: appended to the empty list, or in place of OldRow.
    QList<QStringList> Unchanged(TMode mode) const {
        // Insert mode starts from an empty list, so an untouched list has no rows; change mode
        // started with only OldRow.
        return mode == TMode::Insert ? QList<QStringList>{} : QList<QStringList>{OldRow};
    }
    QList<QStringList> Rows() const { return RowsOf(*m_list); }

private slots:
    // Qt Test calls this before each test function and each data row, so every run gets a new
    // window, list and dialog with no state from the previous one.
    void init() {
        m_mainWindow = std::make_unique<QWidget>();
        m_list = std::make_unique<TListView>();
        // The dialog gets the list by reference and the main window as parent, which takes
        // ownership of it.
        m_form = new TForm2(*m_list, m_mainWindow.get());
    }
    void cleanup() {
        m_mainWindow.reset(); // owns the dialog
        // Reset after the window, so the dialog that refers to the list is already gone when the
        // list is destroyed.
        m_list.reset();
    }

    // Each row holds an object name, the designed geometry in pixels and the caption as bytes;
    // edits have an empty caption.
    void DesignedControls_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QByteArray>("caption"); // Windows-1252 bytes
        QTest::newRow("Label1") << "Label1" << QRect(8, 8, 52, 13) << QByteArray("Geschenk:");
        QTest::newRow("Label2") << "Label2" << QRect(8, 40, 41, 13) << QByteArray("F\xFCr wen:");
        QTest::newRow("Label3") << "Label3" << QRect(8, 72, 80, 13)
                                << QByteArray("Zu besorgen wo:");
        QTest::newRow("Label4") << "Label4" << QRect(8, 104, 21, 13) << QByteArray("Info:");
        QTest::newRow("Label6") << "Label6" << QRect(8, 136, 74, 13)
                                << QByteArray("Preis (nur Zahl):");
        QTest::newRow("Label5") << "Label5" << QRect(8, 168, 75, 13)
                                << QByteArray("Schon besorgt?");
        QTest::newRow("Edit1") << "Edit1" << QRect(112, 8, 193, 21) << QByteArray();
        QTest::newRow("Edit2") << "Edit2" << QRect(112, 40, 193, 21) << QByteArray();
        QTest::newRow("Edit3") << "Edit3" << QRect(112, 72, 193, 21) << QByteArray();
        QTest::newRow("Edit4") << "Edit4" << QRect(112, 104, 193, 21) << QByteArray();
        QTest::newRow("Edit5") << "Edit5" << QRect(112, 136, 193, 21) << QByteArray();
        QTest::newRow("CheckBox1") << "CheckBox1" << QRect(112, 168, 57, 17) << QByteArray("Ja");
        QTest::newRow("BitBtn1") << "BitBtn1" << QRect(48, 208, 105, 25)
                                 << QByteArray("Einf\xFCgen");
        QTest::newRow("BitBtn2") << "BitBtn2" << QRect(160, 208, 105, 25)
                                 << QByteArray("Abbrechen");
        // BitBtn3 sits at the same x as BitBtn1, one pixel higher and taller. The modes show only
        // one of the two at a time, as ModesSwitchButtons checks.
        QTest::newRow("BitBtn3") << "BitBtn3" << QRect(48, 207, 105, 26) << QByteArray("\xC4ndern");
    }
    void DesignedControls() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QByteArray, caption);
        // Controls are found by objectName; a missing name fails QVERIFY before the pointer is
        // used.
        auto* control = m_form->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        // The byte caption goes through ToQString so it can be compared with the Qt texts.
        const QString expected = ToQString(caption.toStdString());
        if (auto* label = qobject_cast<QLabel*>(control)) {
            QCOMPARE(label->text(), expected);
            // A label keeps its place and grows, short of the edits, to show its whole text.
            QCOMPARE(label->pos(), geometry.topLeft());
            QCOMPARE(label->height(), geometry.height());
            QVERIFY(label->width() >= geometry.width());
            QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(expected));
            QVERIFY(label->geometry().right() < 112);
        } else {
            // Edits, the check box and the buttons must match the designed rectangle exactly.
            QCOMPARE(control->geometry(), geometry);
        }
        // QAbstractButton covers both the check box and the push buttons.
        if (auto* button = qobject_cast<QAbstractButton*>(control))
            QCOMPARE(button->text(), expected); // no "&": no accelerator
        else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            QVERIFY(edit->text().isEmpty());
            // The bound is 1 << 30 = 1073741824, far above QLineEdit's default maximum of 32767.
            // Without it, the 40000-character note in InsertWritesAllFields would be cut short.
            QVERIFY(edit->maxLength() > 1 << 30);
            // No validator, so the price edit accepts any text, such as "1,5" or "12,50",
            // unchanged.
            QVERIFY(edit->validator() == nullptr);
        }
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            // autoDefault off means a focused button does not take over the default role; Return
            // goes to the button that the current mode made default.
            QVERIFY(!button->icon().isNull());
            QVERIFY(!button->autoDefault());
        }
    }

    void DesignedWindowAndStartState() {
        QCOMPARE(m_form->windowTitle(), QStringLiteral("Geschenkeigenschaften"));
        // The dialog stays hidden until a command calls ShowModal.
        QVERIFY(m_form->isHidden());
        QCOMPARE(m_form->parentWidget(), m_mainWindow.get());
        // Qt::Tool gives a tool window; the flags below allow only the close button.
        QCOMPARE(m_form->windowType(), Qt::Tool);
        const Qt::WindowFlags flags = m_form->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowContextHelpButtonHint)));
        // Equal minimum and maximum sizes fix the dialog at 313 by 242 pixels, so it cannot be
        // resized.
        QCOMPARE(m_form->minimumSize(), QSize(313, 242));
        QCOMPARE(m_form->maximumSize(), QSize(313, 242));
        QCOMPARE(m_form->pos(), QPoint(249, 29));
        QVERIFY(!m_form->CheckBox1->isChecked());
        // Insert mode is the starting state: BitBtn1 is visible and default, BitBtn3 is hidden.
        QVERIFY(!m_form->BitBtn1->isHidden() && m_form->BitBtn1->isDefault());
        QVERIFY(m_form->BitBtn3->isHidden() && !m_form->BitBtn3->isDefault());
        // "Ändern" has its own picture for the disabled state.
        const QIcon glyph = m_form->BitBtn3->icon();
        // The 16-pixel images of the disabled and normal states must differ.
        QVERIFY(glyph.pixmap(16, QIcon::Disabled).toImage() != glyph.pixmap(16).toImage());
    }

    // The value the commands fill the dialog with and take from it: the edits' texts as they
    // stand, the check box from and to "Ja"/"Nein".
    void GiftInAndOut_data() {
        // Only the exact text "Ja" checks the box. Lower-case "ja" and any other text, such as a
        // value read from a file, leave it unchecked.
        QTest::addColumn<QByteArray>("bought");
        QTest::addColumn<bool>("checked");
        QTest::newRow("Ja") << QByteArray("Ja") << true;
        QTest::newRow("ja") << QByteArray("ja") << false;
        QTest::newRow("Nein") << QByteArray("Nein") << false;
        QTest::newRow("from a file") << QByteArray("vielleicht") << false;
    }
    void GiftInAndOut() {
        QFETCH(QByteArray, bought);
        QFETCH(bool, checked);
        // The box starts in the opposite state, so the later comparison proves that SetGift
        // changed it.
        m_form->CheckBox1->setChecked(!checked);
        // The fields are name, recipient, bought, where, info and price. Bought is not an edit, so
        // the five edits receive every field except the third, with blanks and markup kept as they
        // are.
        const TGift gift{"B\xFC"
                         "cher ",
                         " Anna",
                         bought.toStdString(),
                         "",
                         "<b>rot</b>",
                         "1,5"};
        m_form->SetGift(gift);
        QCOMPARE((QStringList{m_form->Edit1->text(), m_form->Edit2->text(), m_form->Edit3->text(),
                              m_form->Edit4->text(), m_form->Edit5->text()}),
                 (QStringList{QStringLiteral(u"Bücher "), " Anna", "", "<b>rot</b>", "1,5"}));
        QCOMPARE(m_form->CheckBox1->isChecked(), checked);
        TGift entered = gift;
        // Gift() reads the check box back only as "Ja" or "Nein", so "vielleicht" returns as
        // "Nein".
        entered.Bought = checked ? "Ja" : "Nein";
        QCOMPARE(m_form->Gift(), entered);

        // Clearing empties the five edits and keeps the check box.
        m_form->ClearGift();
        for (QLineEdit* edit :
             {m_form->Edit1, m_form->Edit2, m_form->Edit3, m_form->Edit4, m_form->Edit5})
            QVERIFY(edit->text().isEmpty());
        QCOMPARE(m_form->CheckBox1->isChecked(), checked);
        // After clearing, the gift has five empty fields and keeps the check box's "Ja"/"Nein".
        QCOMPARE(m_form->Gift(), (TGift{"", "", checked ? "Ja" : "Nein", "", "", ""}));
    }

    // Exactly one of BitBtn1 and BitBtn3 is visible and default, and switching back restores
    // insert mode fully.
    void ModesSwitchButtons() {
        m_form->SetChangeMode();
        QVERIFY(m_form->BitBtn1->isHidden() && !m_form->BitBtn1->isDefault());
        QVERIFY(!m_form->BitBtn3->isHidden() && m_form->BitBtn3->isDefault());
        m_form->SetInsertMode();
        QVERIFY(!m_form->BitBtn1->isHidden() && m_form->BitBtn1->isDefault());
        QVERIFY(m_form->BitBtn3->isHidden() && !m_form->BitBtn3->isDefault());
    }

    // Tab follows the designed order and skips the hidden button; an edit reached by the
    // keyboard, or by the dialog's show handler, selects its whole text, a mouse click not.
    void FocusAndTabOrder_data() {
        // The lists start after Edit1, where the show handler puts the focus, so eight Tabs wrap
        // round to Edit1. Insert mode skips the hidden BitBtn3, and change mode skips BitBtn1.
        QTest::addColumn<TMode>("mode");
        QTest::addColumn<QStringList>("tabStops");
        QTest::newRow("insert") << TMode::Insert
                                << QStringList{"Edit2",     "Edit3",   "Edit4",   "Edit5",
                                               "CheckBox1", "BitBtn1", "BitBtn2", "Edit1"};
        QTest::newRow("change") << TMode::Change
                                << QStringList{"Edit2",     "Edit3",   "Edit4",   "Edit5",
                                               "CheckBox1", "BitBtn2", "BitBtn3", "Edit1"};
    }
    void FocusAndTabOrder() {
        QFETCH(TMode, mode);
        QFETCH(QStringList, tabStops);
        Prepare(mode);
        const QList<QLineEdit*> edits{m_form->Edit1, m_form->Edit2, m_form->Edit3, m_form->Edit4,
                                      m_form->Edit5};
        // Each edit gets a different text, so selectedText shows which edit's text was selected.
        for (QLineEdit* edit : edits)
            edit->setText(edit->objectName() + " text");
        QString shownFocus, shownSelection, tabSelection, clickSelection;
        QStringList visited;
        const TModalRun run = Run([&] {
            // Read at the start of the script, right after the show, before any key is pressed.
            shownFocus = QApplication::focusWidget()->objectName();
            shownSelection = m_form->Edit1->selectedText();
            for (int i = 0; i < tabStops.size(); ++i) {
                PressKey(Qt::Key_Tab);
                visited << QApplication::focusWidget()->objectName();
                // Only the first Tab's arrival at Edit2 is checked for a whole-text selection.
                if (i == 0)
                    tabSelection = m_form->Edit2->selectedText();
            }
            QTest::mouseClick(m_form->Edit3, Qt::LeftButton);
            // "?" marks a click that did not give Edit3 the focus, which would fail the comparison
            // with an empty selection.
            clickSelection = m_form->Edit3->hasFocus() ? m_form->Edit3->selectedText() : "?";
            // Escape closes the dialog itself; the run check below requires that the driver did
            // not have to cancel it.
            PressKey(Qt::Key_Escape);
        });
        QVERIFY(run.Shown && run.Active && !run.LeftOpen);
        QCOMPARE(shownFocus, QStringLiteral("Edit1"));
        QCOMPARE(shownSelection, QStringLiteral("Edit1 text"));
        QCOMPARE(visited, tabStops);
        QCOMPARE(tabSelection, QStringLiteral("Edit2 text"));
        QCOMPARE(clickSelection, QString());
    }

    // A second showing selects Edit1's text again, also when Edit1 kept the focus.
    void ShowSelectsEdit1EveryTime() {
        // The first use ends with Edit1 still focused, so the second show cannot rely on a focus
        // change to select the text.
        Prepare(TMode::Insert);
        Run([] { PressKey(Qt::Key_Escape); });
        // Set between the two uses, so the selection seen in the second use must have been made by
        // that showing.
        m_form->Edit1->setText("Buch");
        QString selection;
        Run([&] {
            selection = m_form->Edit1->selectedText();
            PressKey(Qt::Key_Escape);
        });
        QCOMPARE(selection, QStringLiteral("Buch"));
    }

    void InsertWritesAllFields() {
        Prepare(TMode::Insert);
        // 40000 characters, more than QLineEdit's default limit of 32767.
        const QString longNote(40000, QChar('x'));
        TBoxAnswerer answerer;
        const TModalRun run = Run([&] {
            TypeText("Buch");
            PressKey(Qt::Key_Tab);
            TypeText(QStringLiteral("Müller"));
            PressKey(Qt::Key_Tab);
            TypeText("Laden");
            PressKey(Qt::Key_Tab);
            m_form->Edit4->insert(longNote); // pasted: more than QLineEdit takes by default
            PressKey(Qt::Key_Tab);
            TypeText("12,50");
            PressKey(Qt::Key_Tab);
            PressKey(Qt::Key_Space); // checks "Ja"
            // Return in the price edit triggers BitBtn1, the default button in insert mode.
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && run.Active && !run.LeftOpen);
        // 1 means the gift was written; uses that write nothing end with 2, as the KeysAndClicks
        // data says.
        QCOMPARE(m_form->result(), 1);
        QVERIFY(answerer.Seen.empty());
        // The list holds the bought value third, unlike the edit order, and the 40000-character
        // note arrives whole.
        QCOMPARE(Rows(), (QList<QStringList>{{"Buch", QStringLiteral("Müller"), "Ja", "Laden",
                                              longNote, "12,50"}}));
        // Checks the stored std::string itself, so the conversion of the typed QString is fixed at
        // the byte level, not only after converting back.
        QCOMPARE(GiftField(*m_list, 0, TGiftField::ForWhom), std::string("M\xFCller"));
    }

    // The check comes first in both modes: a refused input writes nothing and leaves the
    // dialog open with what was typed; an accepted one is written untrimmed.
    void InputCheck_data() {
        QTest::addColumn<TMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QStringList>("messages");
        for (TMode mode : {TMode::Insert, TMode::Change}) {
            // The prefix keeps the row names unique across the two modes.
            const char* m = mode == TMode::Insert ? "insert: " : "change: ";
            QTest::addRow("%sblank name", m) << mode << "   "
                                             << "Anna" << QStringList{NoGift};
            QTest::addRow("%sblank recipient", m) << mode << "Buch"
                                                  << "  " << QStringList{NoRecipient};
            QTest::addRow("%sboth empty", m) << mode << ""
                                             << "" << QStringList{NoGift};
            QTest::addRow("%sboth blank", m) << mode << " "
                                             << " " << QStringList{NoGift};
            // Blanks around real text do not make an entry blank, and the written row keeps them
            // exactly as typed.
            QTest::addRow("%sblanks kept", m) << mode << "  Buch "
                                              << " Anna" << QStringList{};
            // U+00A0 does not count as blank for the check, so a name made only of it is accepted
            // and written.
            QTest::addRow("%sno-break space is text", m)
                << mode << QString(QChar(0xA0)) << "Anna" << QStringList{};
        }
    }
    void InputCheck() {
        QFETCH(TMode, mode);
        QFETCH(QString, name);
        QFETCH(QString, recipient);
        QFETCH(QStringList, messages);
        Prepare(mode);
        // Unchecked, so an accepted row is expected to hold "Nein".
        m_form->CheckBox1->setChecked(false);
        TBoxAnswerer answerer;
        const TModalRun run = Run([&] {
            TypeText(name);
            PressKey(Qt::Key_Tab);
            TypeText(recipient);
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && run.Active);
        // Refused: still open when the script ended (then cancelled by the driver).
        QCOMPARE(run.LeftOpen, !messages.isEmpty());
        // A refused run still ends with 2, because the driver's done(2) closes the dialog that was
        // left open.
        QCOMPARE(m_form->result(), messages.isEmpty() ? 1 : 2);
        // One validation text for each refused Return, and no other kind of message box.
        QCOMPARE(answerer.ValidationTexts(), messages);
        QCOMPARE(answerer.MessageTexts(), QStringList());
        // Every box that appeared must carry the application title and have the dialog as its
        // parent.
        for (const TSeenBox& seen : answerer.Seen) {
            QCOMPARE(seen.Title, ApplicationTitle());
            QCOMPARE(seen.Parent, static_cast<const QWidget*>(m_form));
        }
        // An accepted entry is written with only the name, the recipient and "Nein", because
        // Prepare left the other edits empty.
        QCOMPARE(Rows(),
                 (messages.isEmpty() ? QList<QStringList>{{name, recipient, "Nein", "", "", ""}}
                                     : Unchanged(mode)));
    }

    // A refused entry keeps everything typed, puts the focus into the edit that must be
    // filled, and is written whole once it is; also when the refused click was the mouse's.
    void RefusedEntryStaysOpenAtTheEditToFill_data() {
        QTest::addColumn<TMode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<bool>("byMouse");
        QTest::addColumn<QString>("missingEdit");
        QTest::addColumn<QString>("message");
        for (TMode mode : {TMode::Insert, TMode::Change}) {
            const char* m = mode == TMode::Insert ? "insert: " : "change: ";
            QTest::addRow("%sno recipient", m) << mode << "Buch"
                                               << "" << false << "Edit2" << NoRecipient;
            QTest::addRow("%sno name, by mouse", m) << mode << " "
                                                    << "Anna" << true << "Edit1" << NoGift;
        }
    }
    void RefusedEntryStaysOpenAtTheEditToFill() {
        QFETCH(TMode, mode);
        QFETCH(QString, name);
        QFETCH(QString, recipient);
        QFETCH(bool, byMouse);
        QFETCH(QString, missingEdit);
        QFETCH(QString, message);
        Prepare(mode);
        // Checked, so the row written at the end holds "Ja".
        m_form->CheckBox1->setChecked(true);
        TBoxAnswerer answerer;
        QStringList textsAfterRefusal;
        QString focusAfterRefusal;
        bool openAfterRefusal = false;
        // Starts at -1, so it cannot be mistaken for a real dialog result.
        int resultAfterRefusal = -1;
        const TModalRun run = Run([&] {
            const QList<QLineEdit*> edits{m_form->Edit1, m_form->Edit2, m_form->Edit3,
                                          m_form->Edit4, m_form->Edit5};
            const QStringList typed{name, recipient, "Laden", "rot", "12,50"};
            for (int i = 0; i < edits.size(); ++i) {
                // TabFocusReason makes the focus arrive as it does by keyboard, which selects the
                // edit's whole text before typing.
                edits[i]->setFocus(Qt::TabFocusReason);
                TypeText(typed[i]);
            }
            // The OK button depends on the mode: BitBtn1 inserts, BitBtn3 changes.
            QPushButton* button = mode == TMode::Insert ? m_form->BitBtn1 : m_form->BitBtn3;
            if (byMouse)
                QTest::mouseClick(button, Qt::LeftButton);
            else
                PressKey(Qt::Key_Return);
            // Read as soon as the refused press returns; a result of 0 shows that the dialog has
            // not finished.
            openAfterRefusal = m_form->isVisible();
            resultAfterRefusal = m_form->result();
            for (QLineEdit* edit : edits)
                textsAfterRefusal << edit->text();
            QWidget* focused = m_form->focusWidget();
            // focusWidget may be null, and that case gives an empty name so the comparison fails
            // cleanly.
            focusAfterRefusal = focused != nullptr ? focused->objectName() : QString();
            // Filled in: Enter now writes the gift with all it was given.
            QVERIFY(QTest::qWaitFor([&] { return m_form->isActiveWindow(); }));
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(m_form->focusWidget()));
            // "Ute" replaces the selected blank " " in the no-name row, or fills the empty
            // recipient edit.
            TypeText("Ute");
            PressKey(Qt::Key_Return);
        });
        QVERIFY(run.Shown && run.Active && !run.LeftOpen);
        QVERIFY(openAfterRefusal);
        QCOMPARE(resultAfterRefusal, 0);
        QCOMPARE(focusAfterRefusal, missingEdit);
        QCOMPARE(textsAfterRefusal, (QStringList{name, recipient, "Laden", "rot", "12,50"}));
        QCOMPARE(answerer.ValidationTexts().value(0), message);
        QCOMPARE(m_form->result(), 1);
        // The blank text was selected, so typing replaced it.
        QStringList row{name, recipient, "Ja", "Laden", "rot", "12,50"};
        // Index 0 is the name and index 1 the recipient. In the "no name, by mouse" row, the blank
        // name becomes "Ute" and everything else stays as typed.
        row[missingEdit == "Edit1" ? 0 : 1] = "Ute";
        // Exactly one message: the second Return was accepted without another refusal.
        QCOMPARE(answerer.ValidationTexts(), QStringList{message});
        QCOMPARE(Rows(), (QList<QStringList>{row}));
    }

    // modifiers == -1 stands for a mouse click on the control instead of a key.
    void KeysAndClicks_data() {
        QTest::addColumn<TMode>("mode");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("stays");
        QTest::addColumn<int>("result"); // 1: written, 2: nothing written
        const int none = Qt::NoModifier;
        // In click rows the key value 0 is never used.
        const int click = -1;
        for (TMode mode : {TMode::Insert, TMode::Change}) {
            const char* m = mode == TMode::Insert ? "insert: " : "change: ";
            // The default button of the mode, the one Return should trigger.
            const QString ok = mode == TMode::Insert ? "BitBtn1" : "BitBtn3";
            QTest::addRow("%sReturn in an edit", m)
                << mode << "Edit3" << int(Qt::Key_Return) << none << false << 1;
            QTest::addRow("%skeypad Enter", m)
                << mode << "Edit1" << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << false << 1;
            QTest::addRow("%sReturn on the check box", m)
                << mode << "CheckBox1" << int(Qt::Key_Return) << none << false << 1;
            QTest::addRow("%sReturn on the OK button", m)
                << mode << ok << int(Qt::Key_Return) << none << false << 1;
            QTest::addRow("%sSpace on the OK button", m)
                << mode << ok << int(Qt::Key_Space) << none << false << 1;
            QTest::addRow("%sclick on the OK button", m) << mode << ok << 0 << click << false << 1;
            QTest::addRow("%sReturn on Abbrechen", m)
                << mode << "BitBtn2" << int(Qt::Key_Return) << none << false << 2;
            QTest::addRow("%sclick on Abbrechen", m)
                << mode << "BitBtn2" << 0 << click << false << 2;
            QTest::addRow("%sEscape in an edit", m)
                << mode << "Edit2" << int(Qt::Key_Escape) << none << false << 2;
            QTest::addRow("%sEscape on the OK button", m)
                << mode << ok << int(Qt::Key_Escape) << none << false << 2;
            // Return or Escape with Shift, Ctrl or Alt does nothing: the dialog stays open and the
            // test closes it afterwards with a plain Escape.
            QTest::addRow("%sShift+Return", m)
                << mode << "Edit1" << int(Qt::Key_Return) << int(Qt::ShiftModifier) << true << 2;
            QTest::addRow("%sCtrl+Return on the OK button", m)
                << mode << ok << int(Qt::Key_Return) << int(Qt::ControlModifier) << true << 2;
            QTest::addRow("%sAlt+Return on Abbrechen", m)
                << mode << "BitBtn2" << int(Qt::Key_Return) << int(Qt::AltModifier) << true << 2;
            QTest::addRow("%sShift+Escape", m)
                << mode << "Edit1" << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << true << 2;
            QTest::addRow("%sCtrl+Escape", m)
                << mode << "Edit4" << int(Qt::Key_Escape) << int(Qt::ControlModifier) << true << 2;
        }
    }
    void KeysAndClicks() {
        QFETCH(TMode, mode);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, stays);
        QFETCH(int, result);
        Prepare(mode);
        // A valid name, a recipient and "Ja", so every accepting path writes without a validation
        // message.
        m_form->Edit1->setText("Buch");
        m_form->Edit2->setText("Anna");
        m_form->CheckBox1->setChecked(true);
        TBoxAnswerer answerer;
        bool stayedOpen = false;
        const TModalRun run = Run([&] {
            auto* control = m_form->findChild<QWidget*>(focus);
            if (modifiers == -1) {
                QTest::mouseClick(control, Qt::LeftButton);
            } else {
                // Keyboard focus reason, as when the user tabs to the control, before the key goes
                // to whatever then has the focus.
                control->setFocus(Qt::TabFocusReason);
                PressKey(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            }
            // If the dialog is still open, a plain Escape closes it, so LeftOpen stays false in
            // every row.
            stayedOpen = m_form->isVisible();
            if (stayedOpen)
                PressKey(Qt::Key_Escape);
        });
        QVERIFY(run.Shown && run.Active && !run.LeftOpen);
        QCOMPARE(stayedOpen, stays);
        QCOMPARE(m_form->result(), result);
        // No path with valid input may bring up any box.
        QVERIFY(answerer.Seen.empty());
        // The written row has "Ja" from the check box and empty where, info and price, because
        // Prepare cleared those edits.
        QCOMPARE(Rows(), (result == 1 ? QList<QStringList>{{"Buch", "Anna", "Ja", "", "", ""}}
                                      : Unchanged(mode)));
    }

    void CloseBoxWritesNothing_data() {
        QTest::addColumn<TMode>("mode");
        QTest::newRow("insert") << TMode::Insert;
        QTest::newRow("change") << TMode::Change;
    }
    void CloseBoxWritesNothing() {
        QFETCH(TMode, mode);
        Prepare(mode);
        m_form->Edit1->setText("Buch");
        m_form->Edit2->setText("Anna");
        int shown = 0;
        const TModalRun run = Run([&] {
            // Set inside the script as its own proof that the script ran while the dialog was
            // open.
            shown = 1;
            m_form->close(); // what the window system's close box and Alt+F4 ask
        });
        QVERIFY(run.Shown && run.Active && !run.LeftOpen && shown);
        // Closing ends with 2, like Abbrechen, not with QDialog's Rejected value 0.
        QCOMPARE(m_form->result(), 2);
        QCOMPARE(Rows(), Unchanged(mode));
    }

    // Sub-items beyond the fifth, which only a gift list file brings, stay as they are.
    void ChangeKeepsFurtherSubItems() {
        // An unselected first entry, which must keep every field.
        AppendRow(*m_list, {"Erst", "a", "b", "c", "d", "e"});
        AppendRow(*m_list, {"Alt", "Bob", "Ja", "Markt", "Notiz", "3", "sechs", "sieben"});
        // Index 1 selects the entry with seven sub-items.
        m_list->SetSelected(1);
        m_form->SetChangeMode();
        m_form->Edit1->setText("Neu");
        m_form->Edit2->setText("Eva");
        m_form->Edit3->setText("Laden");
        // Emptying info must write an empty sub-item, not keep "Notiz".
        m_form->Edit4->setText("");
        m_form->Edit5->setText("4,5");
        m_form->CheckBox1->setChecked(false);
        // Return triggers BitBtn3, the default button in change mode.
        const TModalRun run = Run([] { PressKey(Qt::Key_Return); });
        QVERIFY(run.Shown && run.Active && !run.LeftOpen);
        // The caption and first five sub-items are replaced, with bought now "Nein", while "sechs"
        // and "sieben" stay after them.
        QCOMPARE(Rows(), (QList<QStringList>{
                             {"Erst", "a", "b", "c", "d", "e"},
                             {"Neu", "Eva", "Nein", "Laden", "", "4,5", "sechs", "sieben"}}));
    }

    void ValidationMessageWindow_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << NoGift;
        QString longText;
        // Builds "Wort0 … Wort59": ten words of 6 characters and fifty of 7, so 410 characters, or
        // 409 after trimming. That is over 100, so the wrap check applies.
        for (int i = 0; i < 60; ++i)
            longText += QStringLiteral(u"Wort%1 ").arg(i);
        QTest::newRow("long") << longText.trimmed();
    }
    void ValidationMessageWindow() {
        QFETCH(QString, text);
        // Shown first, so the message box has a visible parent and a screen to center on.
        m_mainWindow->show();
        TValidationMessage box(m_mainWindow.get(), FromQString(text));
        const QRect screen = box.screen()->geometry();
        QCOMPARE(box.windowTitle(), ApplicationTitle());
        QCOMPARE(box.TextLabel->text(), text);
        QCOMPARE(box.findChildren<QLabel*>().size(), 1); // no icon
        QCOMPARE(box.findChildren<QPushButton*>().size(), 1);
        QCOMPARE(box.OkButton->text(), QStringLiteral("OK"));
        QVERIFY(box.OkButton->isDefault());
        // The text label may take at most half of the screen's width.
        QVERIFY(box.TextLabel->width() <= screen.width() / 2);
        // Sized to its content: the text fits, and the window is not much wider than it.
        const QRect needed = box.fontMetrics().boundingRect(QRect(0, 0, screen.width() / 2, 0),
                                                            Qt::TextWordWrap, text);
        QCOMPARE(box.TextLabel->size(), needed.size());
        // The window may be at most 40 pixels wider than the wider of the text and the OK button.
        QVERIFY(box.width() <= std::max(needed.width(), box.OkButton->width()) + 40);
        // Button geometry is relative to the box, so it is moved by box.pos() into the same
        // coordinates as box.geometry().
        QVERIFY(box.geometry().contains(box.OkButton->geometry().translated(box.pos())));
        QVERIFY(box.OkButton->geometry().top() >= box.TextLabel->geometry().bottom());
        if (text.size() > 100)
            QVERIFY(needed.height() > 2 * box.fontMetrics().lineSpacing()); // wrapped
        // The center of the box must lie within 2 pixels, counted as a Manhattan distance, of the
        // screen's center.
        QVERIFY((box.geometry().center() - screen.center()).manhattanLength() <= 2);
    }

    void ValidationMessageClosesWith_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void ValidationMessageClosesWith() {
        QFETCH(int, key);
        m_mainWindow->show();
        // The answerer is built with the row's key, which must be enough to dismiss the message.
        TBoxAnswerer answerer({}, false, Qt::Key(key));
        // If the key fails, the fail-safe closes whatever modal widget is active after 3 seconds,
        // so the test cannot hang.
        QTimer failSafe;
        failSafe.setSingleShot(true);
        connect(&failSafe, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        failSafe.start(3000);
        // Blocks until the message closes; a still active fail-safe timer afterwards proves that
        // the key closed it in time.
        ShowValidationMessage(m_mainWindow.get(), "Text");
        QVERIFY(failSafe.isActive());
        QCOMPARE(answerer.ValidationTexts(), QStringList{"Text"});
    }
};

// Creates the application object and runs every private slot as a test, with init and cleanup
// around each one and each data row.
QTEST_MAIN(TForm2Test)
#include "TForm2Test.moc"
