#pragma once

#include "toolkit/SWindow.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>

// A picture that reports the colour under a left click ("stimage"): the
// colour pad of the lighting and DPI panels. Its picture is the window's
// "skin", drawn in state 0 over the whole widget. A ring marks the chosen
// point: where the user clicked, or where the pad holds a colour it is told.
class SSImage : public SWindow {
    MOUSECFG_WIDGET_CLASS(SWindow, L"stimage")
public:
    // Told of every left click: the key flags (MK_*), the point as the widget
    // received it (relative to its host window) and the picked colour, whose
    // bytes in memory are blue, green, red, alpha (0 outside the skin).
    class IFuncProxy {
    public:
        virtual ~IFuncProxy() = default;
        virtual void call(unsigned keyFlags, int x, int y, std::uint32_t* colour) = 0;
    };

    // Calls a member function of an object.
    template <class T>
    class FuncProxy : public IFuncProxy {
    public:
        using Member = void (T::*)(unsigned keyFlags, int x, int y, std::uint32_t* colour);
        FuncProxy(T* object, Member member) : object_(object), member_(member) {}
        void call(unsigned keyFlags, int x, int y, std::uint32_t* colour) override
        {
            (object_->*member_)(keyFlags, x, y, colour);
        }

    private:
        T* object_;
        Member member_;
    };

    explicit SSImage(QWidget* parent = nullptr);

    // The proxy is not owned: whoever installs one deletes it after replacing it.
    void setFuncProxy(IFuncProxy* proxy) { proxy_ = proxy; }
    IFuncProxy* funcProxy() const { return proxy_; }
    // The colour of the skin's state 0 at its own size, at a point relative to
    // the widget; 0 outside the skin or without one.
    std::uint32_t colourAt(const QPoint& point) const;

    // The marked point, in the skin's own pixels; none hides the ring.
    std::optional<QPoint> marker() const { return marker_; }
    void setMarker(std::optional<QPoint> point);
    // Marks the point whose colour is nearest to `rgb` (0xRRGGBB), or none
    // when the pad holds nothing close to it (a colour typed or read from the
    // mouse need not be on the pad). A marker already on that colour stays,
    // so a click keeps its own point where the pad repeats a colour.
    void markColour(std::uint32_t rgb);

protected:
    void onPaint(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The skin's state 0 at its own size (drawn once per skin).
    const QImage& picture() const;

    IFuncProxy* proxy_ = nullptr;
    std::optional<QPoint> marker_;
    mutable QImage picture_;
    mutable std::shared_ptr<ISkin> pictureSkin_;  // the skin `picture_` was drawn from
};
