// The three video codecs the header writer knows: recognition, descriptions and codes to write.
#include "codec_rules.h"

namespace hedrix {

// Lower-casing first makes "DIV3" and "div3" the same code. The last test looks at three
// characters only, so "AP42" and a bare "ap4" both match. A code cut short in a small file, such
// as "mp4", matches nothing.
std::optional<KnownCodec> RecognizeCodec(const QString& handler_code) {
    const QString code = handler_code.toLower();
    if (code == QLatin1String("div3")) return KnownCodec::DivX3Low;
    if (code == QLatin1String("mp43")) return KnownCodec::MsMpeg4V3;
    if (code.left(3) == QLatin1String("ap4")) return KnownCodec::AngelPotion;
    return std::nullopt;
}

QString DescribeCodec(KnownCodec codec, const QString& handler_code) {
    switch (codec) {
        case KnownCodec::MsMpeg4V3:
            return QStringLiteral("Microsoft MPEG-4 V3");
        case KnownCodec::DivX3Low:
            return QStringLiteral("DivX ;-) V 3 Low");
        case KnownCodec::AngelPotion:
            // A code of only three characters has no fourth to take, so "AP4" gives "Angel Potion
            // V".
            return QStringLiteral("Angel Potion V") + handler_code.mid(3, 1);
    }
    return {};
}

QString CodecOptionCaption(KnownCodec codec) {
    switch (codec) {
        case KnownCodec::MsMpeg4V3:
            return QStringLiteral("Microsoft MPEG-4 V3");
        case KnownCodec::DivX3Low:
            return QStringLiteral("DivX ;-) V3 Low");
        case KnownCodec::AngelPotion:
            return QStringLiteral("Angel Potion V1");
    }
    return {};
}

// WriteDiVx compares with exactly these upper-case strings, so a code changed here must change in
// its IsKnownCode too.
QString CodecWriteCode(KnownCodec codec) {
    switch (codec) {
        case KnownCodec::MsMpeg4V3:
            return QStringLiteral("MP43");
        case KnownCodec::DivX3Low:
            return QStringLiteral("DIV3");
        case KnownCodec::AngelPotion:
            return QStringLiteral("AP41");
    }
    return {};
}

QString UnknownCodeText(const QString& handler_code) {
    // Trimming only decides whether the code is blank; any other code is shown untrimmed.
    const QString code =
        handler_code.trimmed().isEmpty() ? QStringLiteral("No code") : handler_code;
    return code + " is not in the list";
}

}  // namespace hedrix
