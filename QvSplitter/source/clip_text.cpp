// DescribeTime and the trimmed-clip line.
#include "source/clip_text.h"

#include "shell/frm_splitter.h"
#include "source/time_text.h"

QString DescribeTime(frmSplitter& f, double time_s, const QString& mode) {
    QString words = DescribeTimeText(time_s, mode);
    f.lblNet->clear();
    // The labels hold decimal texts; their difference is taken in hundredths, not in binary.
    f.lblNet->setText(ClipLineText(f.lblStartTimeValue->text(), f.lblStopTimeValue->text()));
    return words;
}
