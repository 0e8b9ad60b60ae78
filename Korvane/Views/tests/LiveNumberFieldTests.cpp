/*
 * Drives a LiveNumberField with typed keys in a small window and checks which values it sends
 * through valueCommitted, when it marks itself invalid and what text it shows. FieldFixture builds
 * the window, focuses the field and attaches the signal spy only after the initial setValue, so
 * values set by the program are never counted as commits. Cases write separators as placeholders
 * that inLocale maps to the default locale. Both suites run under en_US and de_DE, set as the
 * default QLocale in SetUp and put back to the system locale in TearDown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <string>
#include <vector>

#include "Korvane/Views/Controls/LiveNumberField.hpp"

namespace korvane {
namespace {

// Cases are written with '#' for the locale's decimal separator and '~' for the other one.
QString inLocale(const std::string& text) {
  // A default-constructed QLocale follows QLocale::setDefault, so the suite's SetUp decides the
  // mapping. Under de_DE the decimal point is ",", so "2#5" becomes "2,5" and "2~5" becomes "2.5";
  // under en_US the two swap.
  const QLocale locale;
  const QString decimal = locale.decimalPoint();
  const QString other = decimal == QStringLiteral(",") ? QStringLiteral(".") : QStringLiteral(",");
  QString result = QString::fromStdString(text);
  result.replace(u'#', decimal);
  result.replace(u'~', other);
  return result;
}

// A window with the field under test and a second field to move the focus to.
class FieldFixture {
 public:
  // The initial value is set before the window is shown and before the spy exists, so it never
  // appears among the commits. The field takes focus only once the window is active, so the typed
  // keys reach it.
  FieldFixture(NumberKind kind, double initial) {
    field = new LiveNumberField(kind, QStringLiteral("Number"), &window);
    other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(field);
    layout->addWidget(other);
    field->setValue(initial);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    commits = std::make_unique<QSignalSpy>(field, &LiveNumberField::valueCommitted);
  }

  // Replaces the whole text by typing, as a user would after selecting everything.
  void replaceText(const QString& typed) {
    // Ctrl+A selects the whole text so that typing replaces it; an empty replacement is a
    // Backspace on that selection.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    if (typed.isEmpty()) {
      QTest::keyClick(field, Qt::Key_Backspace);
    } else {
      QTest::keyClicks(field, typed);
    }
  }

  // First argument of each emitted signal, in the order of emission.
  std::vector<double> committed() const {
    std::vector<double> values;
    for (const QList<QVariant>& call : *commits) values.push_back(call.at(0).toDouble());
    return values;
  }

  QWidget window;
  LiveNumberField* field = nullptr;
  QLineEdit* other = nullptr;
  std::unique_ptr<QSignalSpy> commits;
};

// commits lists every value expected in order while typing; invalid is the mark right after
// typing; textAfterReturn uses the same placeholders as typed.
struct EditCase {
  std::string name;
  NumberKind kind;
  double initial;
  std::string typed;
  std::vector<double> commits;
  bool invalid;
  std::string textAfterReturn;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const EditCase& editCase, std::ostream* out) {
  *out << editCase.name;
}

// Each keystroke that yields a new parsable number commits it: "  34 " commits 3 then 34, and "5"
// over an initial 5 commits nothing. "3#5" commits 3, then the fraction is refused, so the field
// is marked and Return shows "3". "1e999" commits 1, 1e9 and 1e99, is refused on overflow, and
// Return shows "1E+99" in both locales. In "0#1" only 0.1 is new, so it is the one commit.
const std::vector<EditCase> editCases = {
    {"LetterKeepsTheNumberAndMarksTheField", NumberKind::integer, 12, "x", {}, true, "12"},
    {"SpacesAroundANumberAreAllowed", NumberKind::integer, 0, "  34 ", {3, 34}, false, "34"},
    {"ClearingKeepsTheNumberWithoutAMark", NumberKind::integer, 12, "", {}, false, "12"},
    {"EveryDigitCommitsAtOnce", NumberKind::integer, 0, "123", {1, 12, 123}, false, "123"},
    {"TheSameNumberIsNotWrittenAgain", NumberKind::integer, 5, "5", {}, false, "5"},
    {"IntegerRefusesAFraction", NumberKind::integer, 7, "3#5", {3}, true, "3"},
    {"DecimalSeparatorOfTheLocale", NumberKind::floatingPoint, 0, "2#5", {2, 2.5}, false, "2#5"},
    {"OtherSeparatorIsRefused", NumberKind::floatingPoint, 1, "2~5", {2}, true, "2"},
    {"ShortestExactText", NumberKind::floatingPoint, 0, "0#1", {0.1}, false, "0#1"},
    {"NegativeNumber", NumberKind::floatingPoint, 0, "-4#25", {-4, -4.2, -4.25}, false, "-4#25"},
    {"InfinityIsRefused", NumberKind::floatingPoint, 1, "inf", {}, true, "1"},
    {"NotANumberIsRefused", NumberKind::floatingPoint, 1, "nan", {}, true, "1"},
    {"OverflowIsRefused", NumberKind::floatingPoint, 0, "1e999", {1, 1e9, 1e99}, true, "1E+99"},
};

// Every case runs in a locale with a decimal point and in one with a decimal comma.
class LiveNumberFieldTest : public ::testing::TestWithParam<std::tuple<const char*, EditCase>> {
 protected:
  // The default locale drives both inLocale and the field's parsing.
  void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(std::get<0>(GetParam())))); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(LiveNumberFieldTest, TypingCommitsParsableTextsAndReturnShowsTheNumber) {
  const EditCase& editCase = std::get<1>(GetParam());
  FieldFixture fixture(editCase.kind, editCase.initial);
  fixture.replaceText(inLocale(editCase.typed));

  // Even an invalid text stays exactly as typed until Return.
  EXPECT_EQ(fixture.committed(), editCase.commits);
  EXPECT_EQ(fixture.field->isInvalid(), editCase.invalid);
  EXPECT_EQ(fixture.field->text().toStdString(), inLocale(editCase.typed).toStdString())
      << "the typed text stays until Return";

  // Return replaces the text with the last committed number and clears the mark, without emitting
  // a commit.
  const auto committedBefore = fixture.commits->count();
  QTest::keyClick(fixture.field, Qt::Key_Return);
  EXPECT_EQ(fixture.field->text().toStdString(), inLocale(editCase.textAfterReturn).toStdString());
  EXPECT_FALSE(fixture.field->isInvalid());
  EXPECT_EQ(fixture.commits->count(), committedBefore) << "showing the number commits nothing";
}

INSTANTIATE_TEST_SUITE_P(Cases, LiveNumberFieldTest,
                         ::testing::Combine(::testing::Values("en_US", "de_DE"),
                                            ::testing::ValuesIn(editCases)),
                         [](const auto& info) {
                           // The generated test name is the locale, "_", then the case name, so
                           // case names must be valid identifier text.
                           return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

class LiveNumberFieldLocaleTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QString::fromLatin1(GetParam()))); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(LiveNumberFieldLocaleTest, ProgramValuesAreShownButNeverCommitted) {
  // A setValue during focus leaves the user's "1" in place; once focus moves away the stored value
  // shows without group separators, and later values show at once. None of this counts as a
  // commit.
  FieldFixture fixture(NumberKind::integer, 1);
  fixture.field->setValue(4194302);
  EXPECT_EQ(fixture.field->text(), "1") << "a focused field keeps what the user sees";

  fixture.other->setFocus();
  EXPECT_EQ(fixture.field->text(), "4194302") << "no group separators";
  fixture.field->setValue(17);
  EXPECT_EQ(fixture.field->text(), "17") << "an unfocused field follows at once";
  EXPECT_EQ(fixture.commits->count(), 0);
}

TEST_P(LiveNumberFieldLocaleTest, ShowingANumberNeverRoundsIt) {
  // 0.1 + 0.2 is not exactly 0.3 in binary floating point, so the shown text must carry enough
  // digits for format().parse to give back the very same double.
  const double stored = 0.1 + 0.2;
  FieldFixture fixture(NumberKind::floatingPoint, stored);
  QTest::keyClick(fixture.field, Qt::Key_Return);
  fixture.other->setFocus();
  EXPECT_EQ(fixture.field->value(), stored);
  EXPECT_EQ(fixture.commits->count(), 0);
  EXPECT_EQ(fixture.field->format().parse(fixture.field->text()), stored);
}

TEST_P(LiveNumberFieldLocaleTest, LeavingTheFieldThrowsAwayAnUnparsableText) {
  // Leaving with the unparsable "abc" drops it: the field shows 2.5 in the locale's form again,
  // loses the mark and keeps the value.
  FieldFixture fixture(NumberKind::floatingPoint, 2.5);
  fixture.replaceText(QStringLiteral("abc"));
  EXPECT_TRUE(fixture.field->isInvalid());
  fixture.other->setFocus();
  EXPECT_EQ(fixture.field->text(), inLocale("2#5"));
  EXPECT_FALSE(fixture.field->isInvalid());
  EXPECT_EQ(fixture.field->value(), 2.5);
}

TEST_P(LiveNumberFieldLocaleTest, AContextMenuDoesNotEndTheEdit) {
  FieldFixture fixture(NumberKind::integer, 12);
  fixture.replaceText(QStringLiteral("4x"));
  // A FocusOut with PopupFocusReason, as a context menu sends, keeps the edit going: a setValue of
  // 99 does not replace "4x". Only a real move of focus shows 99.
  QFocusEvent toMenu(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(fixture.field, &toMenu);
  fixture.field->setValue(99);
  EXPECT_EQ(fixture.field->text(), "4x");
  EXPECT_TRUE(fixture.field->isInvalid());

  fixture.other->setFocus();
  EXPECT_EQ(fixture.field->text(), "99");
}

INSTANTIATE_TEST_SUITE_P(Locales, LiveNumberFieldLocaleTest, ::testing::Values("en_US", "de_DE"));

}  // namespace
}  // namespace korvane
