#pragma once
// The kind of a saved project, as stored in a project record.

namespace tintora {

enum ProjectType : unsigned long {
    ProjectTypeTintora = 0, // selective colour
    ProjectTypeCollage = 1,
    ProjectTypePhotoEditor = 2, // photo edit
};

} // namespace tintora
