#include "platform/StdCtrls.h"

#include "platform/qt/Controls.h"
#include "platform/qt/HostWidget.h"
#include "platform/qt/Native.h"
#include "platform/qt/ScaledText.h"

#include <QPainter>
#include <QKeyEvent>
#include <QPushButton>

// ---- TLabel ----------------------------------------------------------------

void TLabel::ShowLabel()
{
    Invalidate();
}

void TLabel::Paint(platform::Surface& surface)
{
    QPainter& painter = surface.painter;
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
    AttachWidget(*this, button);
}

namespace {

QPushButton* ButtonOf(const TButton* button)
{
    return static_cast<QPushButton*>(WidgetOf(button));
}

} // namespace

bool TButton::HandleEvent(platform::NativeEvent& e)
{
    QEvent* event = e.event;
    // A focused button is pressed with Enter as well as Space, as on the
    // desktop the design comes from. Qt presses it with Enter only as a
    // dialog's auto-default button, which would also change its look.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier
            && !key->isAutoRepeat() && ButtonOf(this)->isEnabled()) {
            ButtonOf(this)->click();
            return true;
        }
    }
    return TWinControl::HandleEvent(e);
}

void TButton::TextChanged()
{
    ButtonOf(this)->setText(QString::fromStdString(caption_));
}
