// The desktop's slider: a QSlider, whose moves by the user come back as
// the slider's new position.
#include "platform/ComCtrls.h"

#include "platform/qt/HostWidget.h"

#include <QSignalBlocker>
#include <QSlider>

namespace {

QSlider* SliderOf(const TTrackBar* trackBar)
{
    // The cast is unchecked: it relies on the constructor having attached a QSlider.
    return static_cast<QSlider*>(WidgetOf(trackBar));
}

} // namespace

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner)
{
    auto* slider = new Bridged<QSlider>(this);
    slider->setOrientation(Qt::Horizontal);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setFocusPolicy(Qt::StrongFocus);
    // The slider is also the connection's context object, so the connection ends with the widget.
    QObject::connect(slider, &QSlider::valueChanged, slider, [this](int value) { SetPosition(value); });
    left_ = 0; top_ = 0; width_ = 150; height_ = 45;
    AttachWidget(*this, slider);
    ShowRange();
}

void TTrackBar::ShowRange()
{
    QSlider* slider = SliderOf(this);
    // Without the blocker, narrowing the range from 100 to 50 with the slider at 80 would emit
    // valueChanged(50) and call SetPosition in mid-update.
    const QSignalBlocker quiet(slider);
    // The range goes first because setValue clamps to it.
    slider->setRange(min_, max_);
    slider->setValue(position_);
    slider->setTickInterval(frequency_);
    slider->setPageStep(pageSize_);
    slider->setSingleStep(lineSize_);
}

bool TTrackBar::HandleEvent(platform::NativeEvent& event)
{
    return TWinControl::HandleEvent(event);
}
