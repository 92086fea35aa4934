// Pictures drawn with QPainter on a 24-unit grid, rendered at one and two pixels a unit.
#include "shell/tool_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <map>

namespace {

// Draws small icons from vector shapes instead of loading image files. Render prepares a
// transparent square and scales its painter to the 24-unit grid, then Draw looks the key up in a
// table of lambdas that combine the helper shapes. Some helpers leave their pen, brush or font set
// on the painter, so each picture starts with a fresh one. SupportPicture shares the grid and the
// helpers but chooses with an if chain, while LogoPicture and FilmStripPicture paint directly in
// pixels.
const QColor kOutline(30, 30, 30);
// An alpha of 190 out of 255 lets about a quarter of the background show through.
const QColor kRim(255, 255, 255, 190);

// A filled shape with a light rim under a dark outline.
void Shape(QPainter& p, const QPainterPath& path, const QColor& fill) {
    // The order matters. The rim stroke reaches 1.3 units to each side of the path, the fill then
    // covers its inner half, and the outline reaches 0.55, so about 0.75 unit of rim stays visible
    // outside. Explicit pens leave the painter's own pen and brush unchanged.
    p.strokePath(path, QPen(kRim, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, fill);
    p.strokePath(path, QPen(kOutline, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QPainterPath Rect(double x, double y, double w, double h, double r = 1.5) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath Polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    // addPolygon leaves the path open; without this the last edge would have no stroke.
    path.closeSubpath();
    return path;
}

void Folder(QPainter& p, bool open) {
    Shape(p, Polygon({{2, 6}, {9, 6}, {11, 8}, {21, 8}, {21, 20}, {2, 20}}), QColor(222, 170, 40));
    // The front flap is drawn second so that it covers the back, which alone is the closed folder.
    if (open) Shape(p, Polygon({{5, 11}, {23, 11}, {20, 20}, {2, 20}}), QColor(250, 210, 90));
}

void Page(QPainter& p) {
    Shape(p, Polygon({{5, 2}, {15, 2}, {20, 7}, {20, 22}, {5, 22}}), QColor(245, 245, 245));
    // Fills the corner that the page shape cuts off between (15, 2) and (20, 7), as a fold.
    Shape(p, Polygon({{15, 2}, {15, 7}, {20, 7}}), QColor(200, 200, 200));
}

void Film(QPainter& p, const QColor& body) {
    Shape(p, Rect(2, 4, 20, 16), body);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(235, 235, 235));
    // The holes start at 4, 7.6, 11.2, 14.8 and 18.4; the last ends at 20.2, inside the body's
    // right edge at 22.
    for (int i = 0; i < 5; ++i) {
        p.drawRect(QRectF(4 + i * 3.6, 5.2, 1.8, 1.6));
        p.drawRect(QRectF(4 + i * 3.6, 17.2, 1.8, 1.6));
    }
}

void Triangle(QPainter& p, double x, double y, double size, bool right, const QColor& c) {
    // x is the left edge in both directions, and the height is twice the size. Play's (6, 3) with
    // size 9 gives (6, 3), (15, 12), (6, 21), which is centred vertically on the grid.
    if (right)
        Shape(p, Polygon({{x, y}, {x + size, y + size}, {x, y + 2 * size}}), c);
    else
        Shape(p, Polygon({{x + size, y}, {x, y + size}, {x + size, y + 2 * size}}), c);
}

void Disk(QPainter& p) {
    Shape(p, Polygon({{3, 3}, {18, 3}, {21, 6}, {21, 21}, {3, 21}}), QColor(50, 100, 200));
    Shape(p, Rect(7, 3, 9, 6, 0.5), QColor(210, 210, 210));
    Shape(p, Rect(6, 13, 12, 8, 0.5), QColor(250, 250, 250));
}

void Circle(QPainter& p, const QColor& c) {
    QPainterPath path;
    // The centre is (12, 12); the 2.5-unit margin leaves room for the rim, which reaches 1.3 units
    // beyond the path.
    path.addEllipse(QRectF(2.5, 2.5, 19, 19));
    Shape(p, path, c);
}

void Glyph(QPainter& p, const QString& text, double point_size) {
    QFont font = p.font();
    font.setBold(true);
    // The painter's scale applies to text too, so one point size suits the grid at every pixel
    // size.
    font.setPointSizeF(point_size);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, text);
}

void Panels(QPainter& p) {
    Shape(p, Rect(1.5, 6, 6, 12, 1), QColor(60, 80, 170));
    Shape(p, Rect(9, 6, 6, 12, 1), QColor(40, 150, 60));
    Shape(p, Rect(16.5, 6, 6, 12, 1), QColor(200, 50, 50));
}

void Half(QPainter& p) {
    Shape(p, Rect(2, 5, 20, 14, 1), QColor(245, 245, 245));
    // Covers the left half of the white frame, up to the dashed line at x = 12.
    Shape(p, Rect(2, 5, 10, 14, 1), QColor(60, 110, 210));
    p.setPen(QPen(kOutline, 1.1, Qt::DashLine));
    p.drawLine(QPointF(12, 2.5), QPointF(12, 21.5));
}

void Draw(QPainter& p, const QString& key) {
    // Built on the first call and kept for later ones. The lambdas therefore take the painter as a
    // parameter; capturing p would tie them to the first call's painter.
    static const std::map<QString, std::function<void(QPainter&)>> pictures = {
        {"FileOpen", [](QPainter& q) { Folder(q, true); }},
        {"Folder", [](QPainter& q) { Folder(q, false); }},
        {"File", [](QPainter& q) { Page(q); }},
        {"SaveAs", [](QPainter& q) { Disk(q); }},
        {"Play", [](QPainter& q) { Triangle(q, 6, 3, 9, true, QColor(40, 170, 60)); }},
        {"Stop", [](QPainter& q) { Shape(q, Rect(5, 5, 14, 14), QColor(210, 40, 40)); }},
        {"StopPreview",
         [](QPainter& q) {
             Film(q, QColor(70, 70, 70));
             Shape(q, Rect(8, 8, 8, 8, 1), QColor(210, 40, 40));
         }},
        {"PreviewFromDisk",
         [](QPainter& q) {
             Film(q, QColor(70, 70, 70));
             // Spans 7.5 to 16.5 vertically, which keeps it between Film's two rows of holes.
             Triangle(q, 9, 7.5, 4.5, true, QColor(60, 200, 80));
         }},
        {"PreviewTrimmed",
         [](QPainter& q) {
             Film(q, QColor(70, 70, 70));
             Triangle(q, 7, 7.5, 4.5, true, QColor(240, 160, 30));
             Shape(q, Rect(13.5, 7.5, 2.5, 9, 0.5), QColor(240, 160, 30));
         }},
        {"ShowHide", [](QPainter& q) { Panels(q); }},
        {"FirstFrame",
         [](QPainter& q) {
             // FirstFrame and LastFrame mirror each other about x = 12: the bar at 4 to 7 becomes
             // 17 to 20, and the triangle keeps 8 to 16 but turns round.
             Shape(q, Rect(4, 4, 3, 16, 0.5), QColor(40, 170, 60));
             Triangle(q, 8, 4, 8, false, QColor(40, 170, 60));
         }},
        {"LastFrame",
         [](QPainter& q) {
             Triangle(q, 8, 4, 8, true, QColor(210, 50, 50));
             Shape(q, Rect(17, 4, 3, 16, 0.5), QColor(210, 50, 50));
         }},
        {"Help",
         [](QPainter& q) {
             Circle(q, QColor(40, 100, 210));
             Glyph(q, QStringLiteral("?"), 11);
         }},
        {"Exit",
         [](QPainter& q) {
             Circle(q, QColor(200, 45, 45));
             Glyph(q, QStringLiteral("\u00D7"), 13);
         }},
        {"CompressionTools",
         [](QPainter& q) {
             Shape(q, Rect(3, 9, 18, 6, 1), QColor(150, 150, 160));
             // Both arrows come after the bar because they overlap it.
             Triangle(q, 3, 2, 5, true, QColor(50, 100, 200));
             Triangle(q, 16, 12, 5, false, QColor(50, 100, 200));
         }},
        {"OneHalf", [](QPainter& q) { Half(q); }},
    };
    auto found = pictures.find(key);
    // An unknown key draws nothing, so the picture stays transparent.
    if (found != pictures.end()) found->second(p);
}

QPixmap Render(const QString& key, int pixels) {
    QPixmap pixmap(pixels, pixels);
    // A new pixmap's contents are undefined, so it must be cleared before shapes are drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The 24.0 forces floating-point division: 16 pixels give a scale of 0.67, where whole numbers
    // would give 0.
    p.scale(pixels / 24.0, pixels / 24.0);
    Draw(p, key);
    return pixmap;
}

}  // namespace

QIcon ToolPicture(const QString& key) {
    QIcon icon;
    // An unknown key still yields four transparent pixmaps, so the icon is not null and isNull()
    // does not reveal the mistake.
    for (int pixels : {16, 24, 32, 48}) icon.addPixmap(Render(key, pixels));
    return icon;
}

QPixmap LogoPicture(int width, int height) {
    QPixmap pixmap(width, height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor(20, 30, 90));
    sky.setColorAt(1, QColor(0, 0, 0));
    // Covers the whole pixmap, so no separate clearing is needed.
    p.fillRect(pixmap.rect(), sky);
    // A film strip across the picture, cut in two.
    const double strip_top = height * 0.55, strip_h = height * 0.3;
    p.fillRect(QRectF(0, strip_top, width * 0.47, strip_h), QColor(60, 60, 60));
    p.fillRect(QRectF(width * 0.53, strip_top, width * 0.47, strip_h), QColor(60, 60, 60));
    p.setBrush(QColor(230, 230, 230));
    p.setPen(Qt::NoPen);
    for (double x = 6; x < width; x += 14) {
        // Skips holes that would touch the cut. At width 400 the gap runs from 188 to 212: the
        // hole at 174 ends at 180 and is drawn, those at 188 and 202 are skipped, and 216 is drawn
        // again.
        if (x > width * 0.47 - 8 && x < width * 0.53) continue;
        p.drawRect(QRectF(x, strip_top + 3, 6, 4));
        p.drawRect(QRectF(x, strip_top + strip_h - 7, 6, 4));
    }
    p.setPen(QPen(QColor(255, 210, 0), 2, Qt::DashLine));
    p.drawLine(QPointF(width * 0.5, strip_top - 6), QPointF(width * 0.5, strip_top + strip_h + 6));
    return pixmap;
}

QPixmap FilmStripPicture(int width, int height) {
    QPixmap pixmap(width, height);
    pixmap.fill(QColor(40, 40, 40));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor frames[] = {QColor(200, 60, 60), QColor(60, 160, 70), QColor(60, 90, 200),
                             QColor(220, 180, 40)};
    const int frame_h = width * 3 / 4;
    int i = 0;
    // Only frames that fit whole are painted. With width 100 and height 200, frame_h is 75, so
    // frames start at 4 and 85, and one at 166 would overrun.
    for (int y = 4; y + frame_h <= height; y += frame_h + 6, ++i)
        p.fillRect(QRect(10, y, width - 20, frame_h), frames[i % 4]);
    p.setBrush(QColor(230, 230, 230));
    p.setPen(Qt::NoPen);
    for (int y = 3; y < height; y += 10) {
        p.drawRect(QRect(2, y, 5, 5));
        p.drawRect(QRect(width - 7, y, 5, 5));
    }
    return pixmap;
}

QPixmap SupportPicture(const QString& kind, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 24.0, size / 24.0);
    if (kind == QLatin1String("Mail")) {
        Shape(p, Rect(2, 5, 20, 14, 1), QColor(250, 250, 250));
        // Polygon closes the path, so the flap also gets a line along its top edge.
        p.strokePath(Polygon({{2.5, 5.5}, {12, 13}, {21.5, 5.5}}), QPen(kOutline, 1.1));
    } else if (kind == QLatin1String("Tutorial")) {
        Shape(p, Polygon({{2, 5}, {12, 7}, {12, 21}, {2, 19}}), QColor(60, 120, 210));
        // Shares the edge from (12, 7) to (12, 21) with the left page and mirrors it, forming the
        // spine.
        Shape(p, Polygon({{22, 5}, {12, 7}, {12, 21}, {22, 19}}), QColor(90, 150, 230));
    } else if (kind == QLatin1String("Web")) {
        Circle(p, QColor(60, 150, 220));
        p.setPen(QPen(kOutline, 0.9));
        // The painter's brush is still the default empty one, so this adds only an outline and
        // leaves the disc's colour visible.
        p.drawEllipse(QRectF(8, 2.5, 8, 19));
        p.drawLine(QPointF(2.5, 12), QPointF(21.5, 12));
    } else {
        // Takes "Support" and every unrecognised kind, so the result is never blank.
        Circle(p, QColor(40, 150, 80));
        Glyph(p, QStringLiteral("i"), 11);
    }
    return pixmap;
}
