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

// A code none of the known codecs has: the file can be looked at but not changed.
void ShowUnknownCode(frmHeaderWriter& form) {
    form.lblExp->setText(QString());
    SetOptionsEnabled(form, false);
    form.Command4->setEnabled(false);
    form.lblFourC[0]->setText(QString());
    form.lblFourC[1]->setText(QString());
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
    form.Option2[OptionIndex(*codec)]->setEnabled(false);  // the file already has this code
    return true;
}

}  // namespace hedrix
