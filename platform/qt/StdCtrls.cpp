#include "platform/StdCtrls.h"

#include "platform/qt/Native.h"
#include "platform/qt/HostWidget.h"
#include "platform/qt/ScaledText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QKeyEvent>
#include <QPushButton>

namespace {

} // namespace

// ---- TLabel ----------------------------------------------------------------

void TLabel::SetTransparent(bool value)
{
    if (value == transparent_)
        return;
    transparent_ = value;
    Invalidate();
}

void TLabel::AdjustBounds()
{
    if (!autoSize_ || Loading())
        return;
    const QFontMetrics metrics(ToQFont(font_));
    // An empty caption still measures one blank, as the system's text
    // measuring of an empty label does.
    const QString text = caption_.empty() ? QStringLiteral(" ") : QString::fromStdString(caption_);
    SetBounds(left_, top_, metrics.horizontalAdvance(text), metrics.height());
}

void TLabel::TextChanged()
{
    AdjustBounds();
    Invalidate();
}

void TLabel::FontChanged()
{
    AdjustBounds();
    Invalidate();
}

void TLabel::Loaded()
{
    TGraphicControl::Loaded();
    AdjustBounds();
}

void TLabel::Paint(QPainter& painter)
{
    const QRect r(0, 0, width_, height_);
    if (!transparent_)
        painter.fillRect(r, ToQColor(color_));
    painter.setFont(ToQFont(font_));
    painter.setPen(ToQColor(font_.Color()));
    platform::DrawText(painter, r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(caption_));
}

// ---- TButton ---------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner)
{
    auto* button = new Bridged<QPushButton>(this);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, button, [this] { Click(); });
    left_ = 0; top_ = 0; width_ = 75; height_ = 25;
    AttachWidget(button);
}

QPushButton* TButton::button() const
{
    return static_cast<QPushButton*>(widget_.data());
}

bool TButton::WidgetEvent(QEvent* event, const std::function<bool()>& base)
{
    // A focused button is pressed with Enter as well as Space, as on the
    // desktop the design comes from. Qt presses it with Enter only as a
    // dialog's auto-default button, which would also change its look.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && !key->isAutoRepeat() && button()->isEnabled()) {
            button()->click();
            return true;
        }
    }
    return TWinControl::WidgetEvent(event, base);
}

void TButton::TextChanged()
{
    button()->setText(QString::fromStdString(caption_));
}
