#include "appgen/application_forms.h"

#include <span>
#include <string_view>

#include "appgen/application_file.h"
#include "appgen/screens.h"
#include "platform/pc/pc.h"
#include "tui/field_entry.h"

ShortString<255> FormExitCode;

namespace {

// Every field of the forms shows its help on row 21, light cyan on cyan.
constexpr std::uint8_t FormHelpRow = 21;
constexpr std::uint8_t FormReserved = 1;
constexpr std::uint8_t FormHelpForeground = 11;
constexpr std::uint8_t FormHelpBackground = 3;

// "[ESC]/Abort ■ [F10]/Save", with the square of code page 437.
constexpr std::string_view StatusText = "[ESC]/Abort \xFE [F10]/Save";

void AddFormField(std::uint8_t number, std::uint8_t column, std::uint8_t row, std::uint8_t width, ShortStringRef value,
                  std::string_view helpText)
{
    AddField(number, column, row, width, value, helpText, FormHelpRow, FormReserved, FormHelpForeground,
             FormHelpBackground);
}

// Step 3 of every form: one field for each row of its table, the twelve common rows first,
// numbered in that order.
void AddFormFields(std::span<const FormEntry> ownFields)
{
    std::uint8_t number = 1;
    for (const FormEntry& field : CommonFields)
        AddFormField(number++, field.Column, field.Row, field.Width, field.Value, field.HelpText);
    for (const FormEntry& field : ownFields)
        AddFormField(number++, field.Column, field.Row, field.Width, field.Value, field.HelpText);
}

// Steps 4 to 7 of every form: draw, edit, save on F10, then the reason box whatever the key.
void EditForm(FileSection section)
{
    DrawFields();
    FormExitCode = EditFields();
    if (FormExitCode == "D") WriteApplicationFile(section);
    RunReasonBox();
}

}  // namespace

void ShowFormScreen(const ScreenImage& image)
{
    ShowScreenImage(image.Bytes.data(), image.Bytes.size());
    PlaceCursor(56, 23);
    SetForeground(7);
    WriteText(StatusText);
}

void RunArtistForm()
{
    Answers.Common = CommonAnswers{};
    Answers.Artist = ArtistAnswers{};
    ShowFormScreen(ArtistScreen);
    AddFormFields(ArtistFields);
    EditForm(ArtistSection);
}

void RunCoderForm()
{
    Answers.Common = CommonAnswers{};
    Answers.Coder = CoderAnswers{};
    ShowFormScreen(CoderScreen);
    AddFormFields(CoderFields);
    EditForm(CoderSection);
}

void RunDistSiteForm()
{
    Answers.Common = CommonAnswers{};
    Answers.DistSite = DistSiteAnswers{};
    ShowFormScreen(DistSiteScreen);
    AddFormFields(DistSiteFields);
    EditForm(DistSiteSection);
}

void RunReasonBox()
{
    ShowFormScreen(ReasonScreen);
    for (int n = 1; n <= 10; ++n) Answers.ReasonLines[n].Clear();
    for (int n = 1; n <= 10; ++n) {
        AddFormField(static_cast<std::uint8_t>(n), 3, static_cast<std::uint8_t>(7 + n), 76, Answers.ReasonLines[n],
                     "Reason To Join");
    }
    DrawFields();
    FormExitCode = EditFields();
    if (FormExitCode == "D") WriteApplicationFile(ReasonSection);
}
