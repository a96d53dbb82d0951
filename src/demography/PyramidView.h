// PyramidView: draws a laid-out pyramid scene; the same painting makes the window's picture for Copy, Save As
// and Print.
#pragma once
#include "demography/PyramidLayout.h"
#include <QImage>
#include <QWidget>

class QPainter;

namespace vorn::demog {

// Paints the scene scaled into target (the panel's 11775 x 6615 twips kept in proportion).
void paintPyramid(QPainter &painter, const PyramidScene &scene, const QRectF &target);
// The panel as a picture at the screen's 15 twips a pixel.
QImage pyramidPicture(const PyramidScene &scene);

class PyramidView : public QWidget
{
    Q_OBJECT
public:
    explicit PyramidView(QWidget *parent = nullptr);
    void setScene(const PyramidScene &scene);
    void clearScene();
    const PyramidScene &scene() const { return m_scene; }
    bool hasDrawing() const { return m_drawn; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PyramidScene m_scene;
    bool m_drawn = false;
};

} // namespace vorn::demog
