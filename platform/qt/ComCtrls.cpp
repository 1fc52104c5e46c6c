#include "platform/ComCtrls.h"

#include "platform/qt/HostWidget.h"

#include <QSlider>

TTrackBar::TTrackBar(TComponent* AOwner) : TWinControl(AOwner)
{
    auto* slider = new Bridged<QSlider>(this);
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(0, 10);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    slider->setPageStep(2);
    slider->setSingleStep(1);
    slider->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(slider, &QSlider::valueChanged, slider, [this] {
        DoNotify(OnChange, this);
        AccessibleValueChanged();
    });
    left_ = 0; top_ = 0; width_ = 150; height_ = 45;
    AttachWidget(slider);
}

QSlider* TTrackBar::slider() const { return static_cast<QSlider*>(widget_.data()); }
int TTrackBar::Min() const { return slider()->minimum(); }
int TTrackBar::Max() const { return slider()->maximum(); }
int TTrackBar::Position() const { return slider()->value(); }
int TTrackBar::Frequency() const { return slider()->tickInterval(); }
int TTrackBar::PageSize() const { return slider()->pageStep(); }
int TTrackBar::LineSize() const { return slider()->singleStep(); }
void TTrackBar::SetMin(int v) { slider()->setMinimum(v); }
void TTrackBar::SetMax(int v) { slider()->setMaximum(v); }
void TTrackBar::SetPosition(int v) { slider()->setValue(v); }
void TTrackBar::SetFrequency(int v) { slider()->setTickInterval(v); }
void TTrackBar::SetPageSize(int v) { slider()->setPageStep(v); }
void TTrackBar::SetLineSize(int v) { slider()->setSingleStep(v); }
