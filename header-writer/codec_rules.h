// The three video codecs the header writer knows: recognition, descriptions and codes to write.
#pragma once

#include <QString>
#include <array>
#include <optional>

namespace hedrix {

/// The known codecs; the value is the index of the codec's option button.
enum class KnownCodec { MsMpeg4V3 = 0, DivX3Low = 1, AngelPotion = 2 };

/// Every known codec in option-button order.
inline constexpr std::array<KnownCodec, 3> kKnownCodecs = {
    KnownCodec::MsMpeg4V3, KnownCodec::DivX3Low, KnownCodec::AngelPotion};

/// Recognises the codec from the handler code at offset 112, compared in lower case:
/// "div3", then "mp43", then any code starting "ap4". Nothing for any other code.
std::optional<KnownCodec> RecognizeCodec(const QString& handler_code);

/// The text shown for a recognised codec. Angel Potion takes the fourth character of
/// `handler_code` as it stands ("AP42" gives "Angel Potion V2").
QString DescribeCodec(KnownCodec codec, const QString& handler_code);

/// The text shown for a handler code that is none of the known codecs.
QString UnknownCodeText(const QString& handler_code);

/// The caption of the codec's option button.
QString CodecOptionCaption(KnownCodec codec);

/// The code handed to `WriteDiVx` for the codec: "MP43", "DIV3" or "AP41".
QString CodecWriteCode(KnownCodec codec);

/// Index of the codec's option button (0, 1, 2).
inline int OptionIndex(KnownCodec codec) { return static_cast<int>(codec); }

}  // namespace hedrix
