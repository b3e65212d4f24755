#pragma once
// Pictures for scripts: background planes, transitions and the image planes the
// standing pictures are made of.

class OuterImage {
public:
    virtual ~OuterImage() = default;
    // Adds file at (x, y) and gives its entry the sizes width x height; the image number.
    virtual int addImageSized(int x, int y, const char* file, int width, int height) = 0;
    // Adds file at (x, y); the image number, -1 when it cannot be added.
    virtual int addImage(int x, int y, const char* file) = 0;
    // The entry's image size; number -1 gives 0 x 0.
    virtual void getImageSize(int no, int* width, int* height) = 0;
    virtual void getPosition(int no, int* x, int* y) = 0;
    virtual void setPosition(int no, int x, int y) = 0;
    // Image size width x height, texture sides rounded up to powers of two.
    virtual void setImageSize(int no, int width, int height) = 0;
    virtual void deleteImage(int no) = 0;
    // Background scaled by scale percent and moved left and up by x and y percent.
    virtual void setBgScaled(const char* file, int x, int y, int scale) = 0;
    virtual void setBg(const char* file) = 0;
    // Removes the background and every visible screen plane.
    virtual void deleteBg() = 0;
    virtual void drawImage(int no, int x, int y, unsigned colour, int width, int height) = 0;
    virtual void startTransition(const char* type, const char* src, const char* dst, int speed, int flag) = 0;
};

extern OuterImage* g_outerImage;
