// The window where the setting is Windows': the face GDI draws its texts in, whatever fonts the
// system has. ctest runs it once more in a Wine prefix without Wine's own fonts, which has none
// of the design's, as a fresh Windows without them.
#include "FormParts.h"
#include "GuiTestMain.h"
#include "WindowTexts.h"

#include <QFontInfo>
#include <QTest>

#include <vector>

#include <windows.h>

namespace {

// A face as GDI has it when asked for a family at a pixel height.
struct GdiFace
{
    QString name;    // the face it took
    BYTE family = 0; // FF_SWISS, FF_ROMAN, ...: what the font says of its design
    QString missing; // the characters of text that it has no glyph for
};

GdiFace gdiFace(const QString &family, int pixelSize, const QString &text)
{
    LOGFONTW wanted{};
    wanted.lfHeight = -pixelSize;
    wanted.lfCharSet = DEFAULT_CHARSET;
    family.left(LF_FACESIZE - 1).toWCharArray(wanted.lfFaceName);
    HFONT font = CreateFontIndirectW(&wanted);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ before = SelectObject(dc, font);

    GdiFace face;
    wchar_t name[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, name);
    face.name = QString::fromWCharArray(name);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    face.family = metrics.tmPitchAndFamily & 0xF0;
    const std::wstring chars = text.toStdWString();
    std::vector<WORD> glyphs(chars.size());
    GetGlyphIndicesW(dc, chars.c_str(), int(chars.size()), glyphs.data(),
                     GGI_MARK_NONEXISTING_GLYPHS);
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (glyphs[i] == 0xFFFF)
            face.missing += QChar(chars[i]);
    }

    SelectObject(dc, before);
    DeleteDC(dc);
    DeleteObject(font);
    return face;
}

} // namespace

class TestWindowWin : public QObject, private FormParts
{
    Q_OBJECT

private slots:
    void init() { showForm(); }
    void cleanup() { closeForm(); }

    void windowFontIsSansSerif();
};

// "MS Sans Serif" or a face of its kind, with the Cyrillic letters of the window's texts in it.
// Where a family is missing, GDI takes its default face, a serif one.
void TestWindowWin::windowFontIsSansSerif()
{
    const QFontInfo drawn(m_form->font());
    const QString texts = window::text::lineAdvice() + window::text::printButton() +
                          window::text::exitButton() + window::text::specimenMenu() +
                          window::text::loadItem() + window::text::saveItem();
    const GdiFace face = gdiFace(drawn.family(), drawn.pixelSize(), texts);
    qInfo("window font %s, %d px", qUtf8Printable(drawn.family()), drawn.pixelSize());
    QCOMPARE(face.name, drawn.family());
    QVERIFY2(face.family == FF_SWISS,
             qUtf8Printable(QStringLiteral("%1 is no sans-serif face (GDI's family 0x%2)")
                                .arg(face.name)
                                .arg(face.family, 2, 16, QLatin1Char('0'))));
    QVERIFY2(face.missing.isEmpty(), qUtf8Printable(face.missing));
    QCOMPARE(drawn.pixelSize(), 11);
}

ZELTIS_GUI_TEST_MAIN(TestWindowWin)
#include "test_window_win.moc"
