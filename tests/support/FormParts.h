#pragma once

#include "GuiTestMain.h"
#include "SpecimenEditor.h"
#include "Unit1.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

// The window, shown for each test, and the parts that the tests drive, by the names they have
// in it; for test classes to derive from beside QObject.
class FormParts
{
protected:
    void showForm()
    {
        m_form = std::make_unique<TForm1>();
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    }
    void closeForm() { m_form.reset(); }

    template <typename T> T *part(const char *name) { return findPart<T>(m_form.get(), name); }
    TMemo *memo() { return part<TMemo>("Memo1"); }
    QComboBox *portField() { return part<QComboBox>("ComboBox1"); }
    QString panel(int i) { return m_form->statusPanel(i); }
    void setPort(const QString &text)
    {
        portField()->lineEdit()->selectAll();
        QTest::keyClicks(portField()->lineEdit(), text);
        QCOMPARE(portField()->currentText(), text);
    }
    void clickPrint() { QTest::mouseClick(part<QPushButton>("Button1"), Qt::LeftButton); }

    std::unique_ptr<TForm1> m_form;
};
