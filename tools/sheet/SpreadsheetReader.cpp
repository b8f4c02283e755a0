/*
 * Turns a spreadsheet file into its sheets as SheetGrid values, or into one plain-Chinese error.
 * The file suffix picks the orcus reader, which fills a GridImportFactory. For CSV, csvAsUtf8
 * first brings the bytes to UTF-8, and the result records the encoding it found. An exception from
 * any reader ends the read with its message, and a workbook that yields no sheet is reported as
 * having none.
 */
#include "tools/sheet/SpreadsheetReader.h"

#include "tools/sheet/GridImportFactory.h"

#include <orcus/orcus_csv.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <exception>

namespace SpreadsheetReader {

QByteArray csvAsUtf8(const QByteArray& bytes, QString* encoding)
{
    QByteArray body = bytes;
    // A UTF-8 byte-order mark is dropped before decoding, so the UTF-8 text returned never starts
    // with one.
    if (body.startsWith("\xEF\xBB\xBF"))
        body.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString asUtf8 = utf8.decode(body);
    // Decoding statelessly makes hasError report any invalid sequence in the whole array; valid
    // UTF-8 is returned as it came, with no re-encoding.
    if (!utf8.hasError()) {
        *encoding = QStringLiteral("UTF-8");
        return body;
    }
    // Whether GB18030 is available depends on the codecs Qt was built with; when it is missing, or
    // the bytes fail it too, the null array makes read refuse the file.
    QStringDecoder gb18030("GB18030", QStringDecoder::Flag::Stateless);
    if (!gb18030.isValid())
        return QByteArray();
    const QString asGb18030 = gb18030.decode(bytes);
    if (gb18030.hasError())
        return QByteArray();
    *encoding = QStringLiteral("GB18030");
    return asGb18030.toUtf8();
}

Result read(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString name = QFileInfo(path).fileName();
    Result result;
    GridImportFactory factory(suffix == u"ods");
    try {
        if (suffix == u"xlsx") {
            // QFile::encodeName gives orcus the path in the local file-system encoding, so names
            // outside ASCII still open.
            orcus::orcus_xlsx(&factory).read_file(QFile::encodeName(path).toStdString());
        } else if (suffix == u"ods") {
            orcus::orcus_ods(&factory).read_file(QFile::encodeName(path).toStdString());
        } else if (suffix == u"csv") {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return {{}, QStringLiteral("打不开“%1”：%2").arg(name, file.errorString()), {}};
            const QByteArray text = csvAsUtf8(file.readAll(), &result.encoding);
            if (text.isNull())
                return {{},
                        QStringLiteral("“%1”既不是 UTF-8 也不是 GB18030 编码的文本，"
                                       "请在表格软件里另存为 CSV（UTF-8）")
                            .arg(name),
                        {}};
            orcus::orcus_csv(&factory).read_stream(
                std::string_view(text.constData(), size_t(text.size())));
        } else {
            return {
                {},
                QStringLiteral("只能导入 .xlsx、.ods 或 .csv 文件；“%1”请在表格软件里另存为 .xlsx")
                    .arg(name),
                {}};
        }
    } catch (const std::exception& e) {
        return {{}, QStringLiteral("读不了“%1”：%2").arg(name, QString::fromUtf8(e.what())), {}};
    }
    result.sheets = factory.takeSheets();
    if (result.sheets.empty())
        result.error = QStringLiteral("“%1”里没有工作表").arg(name);
    return result;
}

} // namespace SpreadsheetReader
