#include "platform/qt/ScaledView.h"

#include <QApplication>
#include <QColor>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QWidget>

#include <cmath>

namespace platform {

namespace {

class FormView : public QGraphicsView {
public:
    FormView(QWidget* surround, QWidget* form) : QGraphicsView(surround), form_(form)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        setScene(new QGraphicsScene(this));
        // Embedding takes a window: the form leaves the surround first.
        // It is shown again through the view once embedded, never as a
        // window of its own.
        const bool visible = form->isVisible();
        const bool focused = form->isAncestorOf(QApplication::focusWidget());
        QWidget* focus = focused ? QApplication::focusWidget() : nullptr;
        form->setParent(nullptr);
        proxy_ = scene()->addWidget(form);
        show();
        if (visible)
            form->show();
        if (focus) {
            setFocus();
            focus->setFocus();
        }
    }

    // Gives the form back to the surround, as a plain child.
    void Release(QWidget* surround)
    {
        if (!form_)
            return;
        const bool visible = form_->isVisible();
        const bool focused = form_->isAncestorOf(QApplication::focusWidget()) || hasFocus();
        QWidget* focus = form_->focusWidget();
        proxy_->setWidget(nullptr);
        form_->setParent(surround);
        if (visible)
            form_->show();
        if (focused && focus)
            focus->setFocus();
        form_ = nullptr;
    }

    QWidget* Form() const { return form_; }
    QGraphicsProxyWidget* Proxy() const { return proxy_; }

private:
    QPointer<QWidget> form_;
    QGraphicsProxyWidget* proxy_ = nullptr;
};

FormView* ViewOf(const QWidget* form)
{
    QGraphicsProxyWidget* proxy = form->graphicsProxyWidget();
    if (!proxy || !proxy->scene())
        return nullptr;
    const auto views = proxy->scene()->views();
    return views.isEmpty() ? nullptr : dynamic_cast<FormView*>(views.first());
}

} // namespace

void PlaceInSurround(QWidget* surround, QWidget* form, QPointF at, double scale, const QColor& background)
{
    FormView* view = ViewOf(form);
    const bool plain = std::abs(scale - 1) < 1e-9 && at.x() == std::floor(at.x()) && at.y() == std::floor(at.y());
    if (plain) {
        if (view) {
            view->Release(surround);
            view->deleteLater();
        }
        form->move(at.toPoint());
        return;
    }
    if (!view)
        view = new FormView(surround, form);
    view->setBackgroundBrush(background);
    // The view takes the whole pixels around the form's place; the form is
    // shifted by the remainder within it, so it lands where it was asked.
    // The shift is the item's position: a scene rect that starts at a
    // fraction is scrolled to a whole logical pixel (QGraphicsView keeps
    // its scroll offsets integral), which put the form up to a device pixel
    // left of and above its place.
    const QRectF place(at, QSizeF(form->size()) * scale);
    const QRect cell(QPoint(int(std::floor(place.left())), int(std::floor(place.top()))),
                     QPoint(int(std::ceil(place.right())) - 1, int(std::ceil(place.bottom())) - 1));
    view->setTransform(QTransform::fromScale(scale, scale));
    form->move(0, 0);
    view->Proxy()->setPos((place.left() - cell.left()) / scale, (place.top() - cell.top()) / scale);
    view->setSceneRect(QRectF(0, 0, cell.width() / scale, cell.height() / scale));
    view->setGeometry(cell);
    view->raise();
}

QObject* ShownThrough(QObject* child)
{
    auto* view = dynamic_cast<FormView*>(child);
    return view && view->Form() ? view->Form() : child;
}

QWidget* ShowingWindow(QWidget* widget)
{
    QWidget* window = widget->window();
    if (FormView* view = ViewOf(window))
        return view->window();
    return window;
}

} // namespace platform
