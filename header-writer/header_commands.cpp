// The window's button commands: "Open" and "Change".
#include "header_commands.h"

#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <optional>

#include "codec_rules.h"
#include "frm_header_writer.h"
#include "load_file.h"
#include "user_prompts.h"
#include "write_divx.h"

namespace hedrix {
namespace {

// The codec of the first option whose value is set, looking at 0, 1, 2 in turn.
std::optional<KnownCodec> ChosenCodec(const frmHeaderWriter& form) {
    // LoadFile enables and disables the options but does not check or clear them, so there is no
    // codec until the user picks one.
    for (KnownCodec codec : kKnownCodecs) {
        if (form.Option2[OptionIndex(codec)]->isChecked()) return codec;
    }
    return std::nullopt;
}

}  // namespace

void OpenCommand(frmHeaderWriter& form) {
    const QString path = form.Prompts().OpenFileName(kAviNameFilter);
    if (path.isEmpty()) return;  // cancelled
    // This label is where ChangeCommand later finds the path. It is set before loading, so it
    // names the new file even when LoadFile fails and loadedIdentity still belongs to the former
    // one.
    form.lblFileName->setText(path);
    LoadFile(form, form.lblFileName->text());
}

void ChangeCommand(frmHeaderWriter& form) {
    const QString path = form.lblFileName->text();
    if (path.isEmpty()) return;
    // Checked before the option, so a missing file is reported first.
    if (!QFileInfo(path).isFile()) {
        form.Prompts().Message(WriteFailureMessage(path, {WriteStatus::NotFound}),
                               MessageKind::Warning);
        return;
    }
    const std::optional<KnownCodec> codec = ChosenCodec(form);
    if (!codec) {
        form.Prompts().Message(QStringLiteral("Please select an option"));
        return;
    }
    const WriteResult result = WriteDiVx(path, CodecWriteCode(*codec), form.loadedIdentity);
    if (result.status != WriteStatus::Written) {
        form.Prompts().Message(WriteFailureMessage(path, result), MessageKind::Warning);
        return;
    }
    // The write altered the file's change time, so loadedIdentity must be read afresh; otherwise
    // the next change would be refused as Replaced.
    LoadFile(form, path);
}

}  // namespace hedrix
