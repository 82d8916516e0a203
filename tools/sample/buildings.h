#pragma once
// The sample installation's buildings: one building of each plot size
// class, plain and textured with the sample part library's pictures, in
// the game folder's "Buildings" folder, each stored as the editor saves it
// (the model prepared as saving prepares it). Each building's preview is the
// picture the construct view renders from its model with the sample part
// library's pictures and colour file, as the editor writes it. Everything
// is the same on every run.

#include <cstdint>
#include <string>
#include <vector>

struct SampleBuilding {
    std::string file;   // name in the Buildings folder
    uint8_t plotClass;  // 1 to 5
    bool textured;
    uint32_t levels;    // height of the walls in block levels
};

// Classes 1 to 5, each plain and textured; the last is the largest.
const std::vector<SampleBuilding>& SampleBuildingList();

// A textured class-5 building of the same walls, taller and with more
// blocks than the list's largest (7,596): what the conversion's memory is
// measured on beside it. Not in the list.
const SampleBuilding& DenseSampleBuilding();

class cBlockModel;
class cImageLibrary;

// The blocks of a building of the list put into a model sized for its
// plot class, as an editor holds them before the first save (every face
// marked visible); textures are the library's entries of the sample part
// library's names.
void BuildSampleModel(cBlockModel& model, cImageLibrary& library, const SampleBuilding& plan);

// Writes every building below gameFolder/Buildings (host paths). The
// previews are rendered with a sample installation of their own, written
// to a temporary folder and removed again; the process's colour settings
// and pixel-buffer display stay as they were. False with a message in
// error when a file could not be written.
bool WriteSampleBuildings(const std::string& gameFolder, std::string* error);
// Writes the dense building there too.
bool WriteDenseSampleBuilding(const std::string& gameFolder, std::string* error);
