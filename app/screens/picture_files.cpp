#include "screens/picture_files.h"

#include "screens/image_library.h"
#include "screens/picture_box.h"
#include "screens/window_table.h"
#include "shell/status_bar.h"

int16_t ImgDecodePng(const QString& path, PictureBox& box, int16_t index, const ImgFileInfo& info) {
    ProgressStart(info.Height);
    box.setPixelSize(info.Width, info.Height);
    box.backColor = gdi::ColorRef(WinBackColour(index));
    box.clearPicture();
    int16_t status;
    {
        PictureBoxDc dc(box);
        status = dc.get() ? pixlor_calls::pngToDc(path, dc.get()) : int16_t(-1);
    }
    ProgressEnd();
    return status;
}
