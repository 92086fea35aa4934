// Parts shared by the splash and about windows: the title drawn twice, yellow over red.
#pragma once

#include <QLabel>
#include <QString>

struct TitleLabels {
    QLabel* red;     // Label3(0)
    QLabel* yellow;  // Label3(1)
};

/// The two title labels, the red one 30 twips right and 15 down, the yellow one in front.
TitleLabels MakeTitleLabels(QWidget* parent, const QString& text, double left_twips,
                            double top_twips, double width_twips, double height_twips,
                            double point_size);

/// Centres a window of this outer size (pixels) on its screen.
void CentreOnScreen(QWidget* window);

/// "Version: major.minor.revision".
QString VersionCaption();
