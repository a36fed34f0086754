// The window where the setting is Windows': the face GDI draws its texts in, whatever fonts the
// system has. ctest runs it once more in a Wine prefix without Wine's own fonts, which has none
// of the design's, as a fresh Windows without them.
#include "FormParts.h"
#include "GuiTestMain.h"
#include "QtGuiCompat.h"
#include "WindowTexts.h"

#include <QFontInfo>
#include <QTest>

#include <vector>

#include <windows.h>

namespace {

// A face as GDI has it when asked for a family at a pixel height.
struct GdiFace
{
    QString name;            // the face it took
    BYTE family = 0;         // FF_SWISS, FF_ROMAN, ...: what the font says of its design
    bool raster = false;     // a bitmap face (.fon), neither TrueType nor vector
    int characterHeight = 0; // without the room above for accents, as Windows sizes a font
    QString missing;         // the characters of text that it has no glyph for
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
    face.raster = !(metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR));
    face.characterHeight = int(metrics.tmHeight - metrics.tmInternalLeading);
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
// Where a family is missing, GDI takes its default face, a serif one. A raster face only
// where Qt draws it: Qt 6 draws a stand-in for one, on a Russian system for MS Sans Serif's
// sserifer.fon. ctest runs it once more with Wine's code page 1251, which has that face.
void TestWindowWin::windowFontIsSansSerif()
{
    const QByteArray codePage = qgetenv("ZELTIS_CODE_PAGE");
    if (!codePage.isEmpty() && GetACP() != codePage.toUInt())
        QSKIP(qUtf8Printable(QStringLiteral("the system's code page is %1, not %2: Wine found no "
                                            "Russian locale (the package locales)")
                                 .arg(GetACP())
                                 .arg(QString::fromLatin1(codePage))));
    const QFontInfo drawn(m_form->font());
    const QString texts = window::text::lineAdvice() + window::text::printButton() +
                          window::text::exitButton() + window::text::specimenMenu() +
                          window::text::loadItem() + window::text::saveItem();
    const GdiFace face = gdiFace(drawn.family(), m_form->font().pixelSize(), texts);
    qInfo("window font %s, %d px", qUtf8Printable(drawn.family()), drawn.pixelSize());
    QCOMPARE(face.name, drawn.family());
    QVERIFY2(face.family == FF_SWISS,
             qUtf8Printable(QStringLiteral("%1 is no sans-serif face (GDI's family 0x%2)")
                                .arg(face.name, QStringLiteral("%1").arg(face.family, 2, 16,
                                                                         QLatin1Char('0')))));
    QVERIFY2(face.missing.isEmpty(), qUtf8Printable(face.missing));
    QVERIFY2(qtcompat::drawsRasterFonts || !face.raster,
             qUtf8Printable(QStringLiteral("%1 is a raster face, which Qt %2 does not draw")
                                .arg(face.name)
                                .arg(QT_VERSION_MAJOR)));
    // A raster face has its sizes: the one of 11 px letters has a line of 13 px.
    QCOMPARE(face.raster ? face.characterHeight : drawn.pixelSize(), 11);
    qInfo("code page %u", GetACP());
}

ZELTIS_GUI_TEST_MAIN(TestWindowWin)
#include "test_window_win.moc"
