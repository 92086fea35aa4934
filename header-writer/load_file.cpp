// Reads an AVI file's two video codes into the window.
#include "load_file.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "avi_header.h"
#include "codec_rules.h"
#include "frm_header_writer.h"

namespace hedrix {
namespace {

void SetOptionsEnabled(frmHeaderWriter& form, bool enabled) {
    for (QRadioButton* option : form.Option2) option->setEnabled(enabled);
}

// A code none of the known codecs has: the file's codes are shown, and why nothing can be
// changed.
void ShowUnknownCode(frmHeaderWriter& form) {
    form.lblExp->setText(UnknownCodeText(form.lblFourC[0]->text()));
    form.lblExp->setToolTip(QStringLiteral(
        "Only the codes MP43, DIV3 and AP4x can be changed here; this file holds another."));
    SetOptionsEnabled(form, false);
    form.Command4->setEnabled(false);
}

}  // namespace

bool LoadFile(frmHeaderWriter& form, const QString& sFile) {
    const std::optional<HeaderRead> header = ReadHeaderBytes(sFile);
    if (!header) return false;
    const HeaderCodes codes = CodesFromHeader(header->bytes);
    form.loadedIdentity = header->identity;

    form.Command4->setEnabled(true);
    form.lblFourC[0]->setText(codes.handler);
    form.lblFourC[1]->setText(codes.compression);
    SetOptionsEnabled(form, true);

    // Only the handler code decides; the compression code is shown, never examined.
    const QString handler = form.lblFourC[0]->text();
    const std::optional<KnownCodec> codec = RecognizeCodec(handler);
    if (!codec) {
        ShowUnknownCode(form);
        return true;
    }
    form.lblExp->setText(DescribeCodec(*codec, handler));
    form.lblExp->setToolTip(QString());
    form.Option2[OptionIndex(*codec)]->setEnabled(false);  // the file already has this code
    return true;
}

}  // namespace hedrix
