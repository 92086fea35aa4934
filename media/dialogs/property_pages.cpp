// The property frame and the compressor pages, as Qt widgets: the pages module.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <memory>
#include <type_traits>
#include <vector>

#include "com/com_ptr.h"
#include "media/dialogs/codec_settings.h"
#include "media/dialogs/pages_module.h"
#include "media/dialogs/property_frame.h"
#include "media/graph/internal.h"
#include "media/gst_support.h"

namespace media {
namespace {

// Builds and runs the modal dialog that shows an encoder's metadata and edits its writable
// properties. The exported function gets the GStreamer element from the first object, makes a tab
// for each page id it knows and blocks until the dialog closes. A settings page keeps, for each
// control, the text it started with; OK and Apply compare that with the present text and pass on
// just the differences, to the live element and to the stored settings. The page objects are not
// widgets: they point to controls that the dialog owns, so they are of use only while it lives.
QString FactoryText(GstElementFactory* factory, const char* key) {
    const char* text = factory ? gst_element_factory_get_metadata(factory, key) : nullptr;
    return QString::fromUtf8(text ? text : "");
}

void AddRow(QFormLayout* form, const char* label, const char* name, const QString& text) {
    auto* value = new QLabel(text);
    value->setObjectName(name);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(QString::fromUtf8(label), value);
}

// Name, description, author, plugin, version and licence of the encoder.
QWidget* AboutPage(GstElement* element) {
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    GstElementFactory* factory = gst_element_get_factory(element);
    // The plugin comes with a reference that Adopt takes over, while the factory above is borrowed
    // from the element. Without a plugin the last three rows stay empty.
    GstRef<GstPlugin> plugin = GstRef<GstPlugin>::Adopt(
        factory ? gst_plugin_feature_get_plugin(GST_PLUGIN_FEATURE(factory)) : nullptr);
    AddRow(form, "Name:", "name", FactoryText(factory, GST_ELEMENT_METADATA_LONGNAME));
    AddRow(form, "Description:", "description",
           FactoryText(factory, GST_ELEMENT_METADATA_DESCRIPTION));
    AddRow(form, "Author:", "author", FactoryText(factory, GST_ELEMENT_METADATA_AUTHOR));
    AddRow(form, "Plugin:", "plugin",
           QString::fromUtf8(plugin ? gst_plugin_get_name(plugin.Get()) : ""));
    AddRow(form, "Version:", "version",
           QString::fromUtf8(plugin ? gst_plugin_get_version(plugin.Get()) : ""));
    AddRow(form, "Licence:", "licence",
           QString::fromUtf8(plugin ? gst_plugin_get_license(plugin.Get()) : ""));
    return page;
}

// One control per writable setting; Apply sets and keeps the ones the user changed.
class SettingsPage {
public:
    SettingsPage(GstElement* element, std::string factory)
        : element_(GstRef<GstElement>::Ref(element)), factory_(std::move(factory)) {}

    // Each setting under its readable name, what it does in small print below it; the page
    // is as wide as its rows and scrolls only downwards.
    QWidget* Build() {
        // The scroll area is returned without a parent, so the caller has to give it one. Build
        // appends to controls_, so it is meant to run once per page.
        auto* scroll = new QScrollArea;
        auto* inner = new QWidget;
        auto* form = new QFormLayout(inner);
        for (const Setting& setting : WritableSettings(element_.Get())) {
            QWidget* control = Control(setting);
            control->setObjectName(QString::fromStdString(setting.name));
            control->setToolTip(QString::fromStdString(setting.blurb));
            form->addRow(QString::fromStdString(setting.nick) + ':', control);
            if (!setting.blurb.empty()) form->addRow(QString(), Description(setting));
            // The starting text is read back from the control, not from the element. A real value
            // of 0.12345 shows as 0.123, and since both reads then give the same text, an
            // untouched control does not count as changed.
            controls_.push_back({setting, control, Text(setting, control)});
        }
        scroll->setWidget(inner);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // With the horizontal bar off, a narrower page would cut its rows, so the minimum adds the
        // vertical bar and the frame on both sides to the content's width.
        scroll->setMinimumWidth(inner->sizeHint().width() +
                                scroll->verticalScrollBar()->sizeHint().width() +
                                2 * scroll->frameWidth());
        return scroll;
    }

    // Tells something only after Build, which fills the list.
    bool empty() const { return controls_.empty(); }

    void Apply() {
        for (Entry& entry : controls_) {
            std::string text = Text(entry.setting, entry.control);
            // The last applied text is the reference, so OK right after Apply sets nothing twice,
            // and a value changed and then changed back is skipped.
            if (text == entry.shown) continue;
            gst_util_set_object_arg(G_OBJECT(element_.Get()), entry.setting.name.c_str(),
                                    text.c_str());
            StoreSetting(factory_, entry.setting.name, text);
            entry.shown = text;
        }
    }

private:
    // The control belongs to the page's widget tree; shown is the text at the start or at the last
    // Apply.
    struct Entry {
        Setting setting;
        QWidget* control;
        std::string shown;
    };

    // The name must be a property of this element, as the spec is used unchecked. The caller has
    // to unset the returned value.
    GValue Current(const Setting& setting) {
        GValue value = G_VALUE_INIT;
        GParamSpec* spec =
            g_object_class_find_property(G_OBJECT_GET_CLASS(element_.Get()), setting.name.c_str());
        g_value_init(&value, G_PARAM_SPEC_VALUE_TYPE(spec));
        g_object_get_property(G_OBJECT(element_.Get()), setting.name.c_str(), &value);
        return value;
    }

    // Widens the numeric types to the double that Setting's range also uses; a value of another
    // type gives 0.
    static double Number(const GValue& v) {
        if (G_VALUE_HOLDS_INT(&v)) return g_value_get_int(&v);
        if (G_VALUE_HOLDS_UINT(&v)) return g_value_get_uint(&v);
        if (G_VALUE_HOLDS_INT64(&v)) return static_cast<double>(g_value_get_int64(&v));
        if (G_VALUE_HOLDS_UINT64(&v)) return static_cast<double>(g_value_get_uint64(&v));
        if (G_VALUE_HOLDS_FLOAT(&v)) return g_value_get_float(&v);
        if (G_VALUE_HOLDS_DOUBLE(&v)) return g_value_get_double(&v);
        return 0;
    }

    static QLabel* Description(const Setting& setting) {
        auto* text = new QLabel(QString::fromStdString(setting.blurb));
        text->setObjectName(QString::fromStdString(setting.name + "-description"));
        text->setWordWrap(true);
        // The cap makes a long text wrap; otherwise it would widen the page, whose minimum width
        // follows its content.
        text->setMaximumWidth(360);
        QFont small = text->font();
        small.setPointSizeF(small.pointSizeF() * 0.85);
        text->setFont(small);
        text->setForegroundRole(QPalette::PlaceholderText);
        return text;
    }

    QWidget* Control(const Setting& setting) {
        GValue value = Current(setting);
        QWidget* control = nullptr;
        switch (setting.kind) {
            case SettingKind::Boolean: {
                auto* box = new QCheckBox;
                box->setChecked(g_value_get_boolean(&value));
                control = box;
                break;
            }
            case SettingKind::Choice: {
                // The readable names show; the nick is what is set and kept.
                auto* box = new QComboBox;
                for (size_t i = 0; i < setting.choices.size(); ++i)
                    box->addItem(QString::fromStdString(setting.choice_names[i]),
                                 QString::fromStdString(setting.choices[i]));
                // peek takes no reference; the enumeration's class is already loaded, because the
                // element's property spec holds it.
                GEnumValue* current =
                    g_enum_get_value(G_ENUM_CLASS(g_type_class_peek(G_VALUE_TYPE(&value))),
                                     g_value_get_enum(&value));
                // Looked up by nick because enumeration values need not match positions: values 1,
                // 2 and 4 sit at 0, 1 and 2. A nick that is not listed gives index -1, an empty
                // selection.
                if (current)
                    box->setCurrentIndex(box->findData(QString::fromUtf8(current->value_nick)));
                control = box;
                break;
            }
            case SettingKind::Integer:
                // An unsigned range of 0 to 4294967295 passes INT_MAX (2147483647), so it falls
                // through to the double box, with no decimals.
                if (setting.minimum >= INT_MIN && setting.maximum <= INT_MAX) {
                    auto* box = new QSpinBox;
                    // The range goes before the value: a new spin box spans 0 to 99 and would
                    // clamp 2048 to 99.
                    box->setRange(static_cast<int>(setting.minimum),
                                  static_cast<int>(setting.maximum));
                    box->setValue(static_cast<int>(Number(value)));
                    control = box;
                    break;
                }
                [[fallthrough]];
            case SettingKind::Real: {
                auto* box = new QDoubleSpinBox;
                // Decimals come first because the box rounds its range and value to them; at the
                // default of two, 0.125 could not be held.
                box->setDecimals(setting.kind == SettingKind::Real ? 3 : 0);
                box->setRange(setting.minimum, setting.maximum);
                box->setValue(Number(value));
                control = box;
                break;
            }
        }
        g_value_unset(&value);
        return control;
    }

    // The reverse of Control: turns a control's state into the text that is set and stored.
    // Control makes just these four kinds of box, so the last cast needs no check.
    static std::string Text(const Setting& setting, QWidget* control) {
        if (auto* box = qobject_cast<QCheckBox*>(control))
            return box->isChecked() ? "true" : "false";
        if (auto* box = qobject_cast<QComboBox*>(control))
            return box->currentData().toString().toStdString();
        if (auto* box = qobject_cast<QSpinBox*>(control)) return std::to_string(box->value());
        auto* box = qobject_cast<QDoubleSpinBox*>(control);
        // Whole numbers beyond 64-bit signed (unsigned 64-bit properties) keep every digit.
        if (setting.kind == SettingKind::Integer)
            return QString::number(box->value(), 'f', 0).toStdString();
        // Seventeen significant digits identify a double exactly, and QString::number writes a
        // decimal point whatever the locale.
        return QString::number(box->value(), 'g', 17).toStdString();
    }

    GstRef<GstElement> element_;
    std::string factory_;
    std::vector<Entry> controls_;
};

// As large as the pages want, within most of the screen.
void FitToContent(QDialog& dialog, QTabWidget* tabs) {
    QSize wanted = dialog.sizeHint();
    for (int i = 0; i < tabs->count(); ++i) {
        auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
        // An about page is no scroll area; its size already counts in the dialog's own hint.
        if (!scroll || !scroll->widget()) continue;
        // The height the content lacks in the viewport. With content of 900, a viewport of 300 and
        // a dialog hint of 400, the wanted height is 400 + 600 = 1000. Each page starts from the
        // same hint, so the tallest decides, not the sum.
        const int more = scroll->widget()->sizeHint().height() - scroll->viewport()->height();
        wanted.setHeight(std::max(wanted.height(), dialog.sizeHint().height() + more));
    }
    if (const QScreen* screen = dialog.screen()) {
        // On 1920 x 1040 of free screen the limit is 1632 x 884; a taller settings page then
        // scrolls.
        const QSize room = screen->availableGeometry().size() * 0.85;
        wanted = wanted.boundedTo(room);
    }
    dialog.resize(wanted);
}

}  // namespace
}  // namespace media

// C linkage keeps the symbol's name plain, so it can be found by the text in kShowPagesEntry; the
// two must stay equal.
extern "C" __attribute__((visibility("default"))) HRESULT QvShowPropertyPages(
    HWND owner, UINT x, UINT y, const OLECHAR* caption, ULONG objects, IUnknown** object_list,
    ULONG pages, const CLSID* page_ids) {
    // The loader casts an untyped address to ShowPagesEntry, so a changed signature has to be
    // caught here, at compile time.
    static_assert(std::is_same_v<decltype(&QvShowPropertyPages), media::ShowPagesEntry>);
    // Zero pages with a null page_ids pass this check and end below as E_INVALIDARG, since no tab
    // is made.
    if (objects < 1 || !object_list || !object_list[0] || (pages && !page_ids)) return E_POINTER;
    ComPtr<IElementAccess> access;
    object_list[0]->QueryInterface(IElementAccess::iid, access.PutVoid());
    if (!access) return E_INVALIDARG;
    GstElement* element = access->Element();
    GstElementFactory* factory = gst_element_get_factory(element);
    std::string factory_name = factory ? GST_OBJECT_NAME(factory) : "";

    // find knows just this process's own widgets; an id from elsewhere gives a dialog without a
    // parent.
    QDialog dialog(owner ? QWidget::find(static_cast<WId>(owner)) : nullptr);
    dialog.setObjectName("PropertyFrame");
    dialog.setWindowTitle(QString::fromUtf16(caption ? caption : u""));
    dialog.move(static_cast<int>(x), static_cast<int>(y));
    auto* tabs = new QTabWidget;
    std::vector<std::unique_ptr<media::SettingsPage>> settings;
    // Unknown ids are skipped; the call fails only when none is known.
    for (ULONG i = 0; i < pages; ++i) {
        if (page_ids[i] == CLSID_CompressorAboutPage) {
            tabs->addTab(media::AboutPage(element), QStringLiteral("About"));
        } else if (page_ids[i] == CLSID_CompressorSettingsPage) {
            settings.push_back(std::make_unique<media::SettingsPage>(element, factory_name));
            tabs->addTab(settings.back()->Build(), QStringLiteral("Settings"));
        }
    }
    if (tabs->count() == 0) {
        // No layout has taken the tabs yet, so they are deleted by hand; after addWidget below the
        // dialog owns them.
        delete tabs;
        return E_INVALIDARG;
    }
    // A frame with settings opens on them; a frame that only tells has only Close.
    if (!settings.empty()) tabs->setCurrentIndex(tabs->count() - 1);
    const bool changes = !settings.empty() && !settings.back()->empty();
    auto* buttons = new QDialogButtonBox(changes ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                                       QDialogButtonBox::Apply
                                                 : QDialogButtonBox::Close);
    auto apply = [&settings] {
        for (auto& page : settings) page->Apply();
    };
    QObject::connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, apply);
    // Only OK emits accepted: the changes are applied before the dialog closes.
    QObject::connect(buttons, &QDialogButtonBox::accepted, [&] {
        apply();
        dialog.accept();
    });
    // Cancel and Close both arrive here. Values already taken with Apply stay.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    // Runs after the layout is filled, because the dialog's size hint comes from it.
    media::FitToContent(dialog, tabs);
    // Blocks until closed, which keeps the locals captured by reference valid. The result is
    // dropped, so the caller gets S_OK after Cancel too.
    dialog.exec();
    return S_OK;
}
