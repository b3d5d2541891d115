/*
 * Holds the window layouts as XML in wide raw strings. Control names are the link to the code: the
 * dialogs find controls and bind clicks by name, so a renamed control compiles but loses its text
 * or its handler. Including the header matters, because its extern declarations give these const
 * arrays external linkage; without them other files could not link to them. A raw string ends at
 * the first closing parenthesis followed by a double quote, so no text inside may contain that
 * pair. The message box has both OK and OK_Center, the latter hidden at first together with
 * CenterPad.
 */
#include "installer_layouts.h"

// Buttons drawn in the wizard's colours: the confirming ones blue with
// white text, the others grey.
const wchar_t kMessageBoxLayout[] = LR"(<Window size="400,250" caption="0,0,0,45">
  <Font id="0" name="微软雅黑" size="14" default="true"/>
  <Font id="1" name="微软雅黑" size="16"/>
  <VerticalLayout name="NotifyMsgDlg" bkcolor="#FFFFFFFF" bordersize="1" bordercolor="#FFD9D9D9">
    <HorizontalLayout height="45" bkcolor="#FFEBECF1" inset="20,16,16,0">
      <Label name="title" font="1" textcolor="#FF525252" endellipsis="true"/>
      <Button name="Close" width="16" height="16" text="×" textcolor="#FF525252"/>
    </HorizontalLayout>
    <Control height="30"/>
    <HorizontalLayout inset="20,0,30,0">
      <Control name="TipIcon" width="39" height="39" bkcolor="#FFF5912F"/>
      <Label name="note" padding="11,0,0,0" textcolor="#FF525252" align="left"/>
    </HorizontalLayout>
    <HorizontalLayout height="60" childpadding="20" inset="0,0,30,0">
      <Control/>
      <Button name="OK" width="88" height="30" text="确定" bkcolor="#FF2D8CF0" textcolor="#FFFFFFFF"/>
      <Button name="OK_Center" width="88" height="30" text="确定" bkcolor="#FF2D8CF0" textcolor="#FFFFFFFF" visible="false"/>
      <Button name="Cancel" width="88" height="30" padding="0,2,0,0" text="取消" bkcolor="#FFB4B4B4" textcolor="#FFFFFFFF"/>
      <Control name="CenterPad" visible="false"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

// The rows take 50, 90 and 49 of the 250 height, and the unsized Control between them takes up the
// rest, which keeps the buttons at the bottom; the one inside the button row pushes them to the
// right in the same way. The floating controls are placed by left, top, right and bottom: the tip
// ends at 121 and the combo runs from 128 to 354, so a tip in either language has 75 of width
// before it is cut or meets the combo. The buttons have no text here, and their shortcuts N and C
// must match the letters underlined in the labels they are given.
const wchar_t kLangSelLayout[] = LR"(<Window size="400,250" caption="0,0,0,50">
  <Font id="0" name="微软雅黑" size="14" default="true"/>
  <Font id="1" name="微软雅黑" size="16"/>
  <VerticalLayout bkcolor="#FFFFFFFF" bordersize="1" bordercolor="#FFD9D9D9">
    <HorizontalLayout height="50">
      <Label name="TitleText" float="true" pos="29,17,329,37" font="1" textcolor="#FF525252"/>
      <Control/>
      <Button name="BtnClose" width="35" height="35" text="×" textcolor="#FF525252"/>
    </HorizontalLayout>
    <HorizontalLayout height="90">
      <Label name="LangTip" float="true" pos="46,60,121,80" textcolor="#FF525252"/>
      <Combo name="LangType" float="true" pos="128,59,354,81" bkcolor="#FFFFFFFF" textcolor="#FF525252" bordersize="1" bordercolor="#FFF2F2F2"/>
    </HorizontalLayout>
    <Control/>
    <HorizontalLayout height="49" inset="0,0,29,0" childpadding="10">
      <Control/>
      <Button name="BtnNext" width="88" height="30" bkcolor="#FF2D8CF0" textcolor="#FFFFFFFF" shortcut="N" showhtml="true"/>
      <Button name="BtnCancel" width="88" height="30" bkcolor="#FFB4B4B4" textcolor="#FFFFFFFF" shortcut="C" showhtml="true"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";

// The title bar takes 45 and the button row 60 of the 400 height, leaving about 295 for a page.
// All four page containers start hidden and share that space, so SwitchPage hides every one before
// it shows the next. Their names must match kPageNames. The button row's inset of 15 above and
// below leaves exactly the 30 a button needs. Init fills in the button labels, and page 4 changes
// the shortcut C to F. Of the check boxes only BtnExperience starts ticked; Finish reads all three
// by name.
const wchar_t kInstallerLayout[] = LR"(<Window size="600,400" caption="0,0,0,45">
  <Font id="0" name="微软雅黑" size="14" default="true"/>
  <Font id="1" name="微软雅黑" size="12"/>
  <Font id="2" name="微软雅黑" size="16"/>
  <Font id="3" name="微软雅黑" size="18"/>
  <Font id="4" name="微软雅黑" size="20"/>
  <VerticalLayout bkcolor="#FFFFFFFF" bordersize="1" bordercolor="#FFD9D9D9">
    <HorizontalLayout height="45" bkcolor="#FFEBECF1" inset="16,0,8,0">
      <Label name="TitleText" font="2" textcolor="#FF525252"/>
      <Button name="BtnMin" width="30" text="–" textcolor="#FF525252"/>
      <Button name="BtnClose" width="30" text="×" textcolor="#FF525252"/>
    </HorizontalLayout>
    <VerticalLayout name="WelcomeLayout" visible="false">
      <Label name="LogoWithName" float="true" pos="135,100,465,216" text="VEXOR" font="4" align="center" textcolor="#FFFFFFFF" bkcolor="#FF2D8CF0"/>
      <Label name="ProductName" float="true" pos="249,96,389,126" font="4" visible="false"/>
      <Label name="InstallTips" float="true" pos="249,144,535,204" showhtml="true" visible="false"/>
    </VerticalLayout>
    <VerticalLayout name="PathSelectLayout" inset="50,40,50,0" childpadding="12" visible="false">
      <Label name="InstallLoc" height="30" font="3" textcolor="#FF525252"/>
      <HorizontalLayout height="27" childpadding="6">
        <Edit name="PathEdit" bordersize="1" bordercolor="#FFD9D9D9" textcolor="#FF525252"/>
        <Button name="BtnSelPath" width="94" bkcolor="#FFEBECF1" textcolor="#FF525252"/>
      </HorizontalLayout>
      <Label name="InstallSpace" height="14" font="1" textcolor="#FF919191"/>
    </VerticalLayout>
    <VerticalLayout name="InstallingLayout" inset="50,0,50,0" visible="false">
      <Control name="InstallingPic" float="true" pos="0,0,598,234" bkcolor="#FFEBECF1" visible="false"/>
      <Label name="InstallingText" padding="0,125,0,0" height="30" font="2" textcolor="#FF525252"/>
      <Progress name="InstallingProgress" height="2" bkcolor="#FFD9D9D9" forecolor="#FF2D8CF0"/>
    </VerticalLayout>
    <VerticalLayout name="FinishLayout" inset="150,60,50,0" childpadding="10" visible="false">
      <HorizontalLayout height="46" childpadding="10">
        <Control name="FinishPic" width="46" bkcolor="#FF52C41A"/>
        <Label name="InstallComplete" font="4" textcolor="#FFF5912F"/>
      </HorizontalLayout>
      <CheckBox name="BtnExperience" width="180" height="24" selected="true" textcolor="#FF525252" selectedbkcolor="#FFD6E8FC" align="left" textpadding="8,0,0,0"/>
      <CheckBox name="BtnWebsite" width="180" height="24" selected="false" textcolor="#FF525252" selectedbkcolor="#FFD6E8FC" align="left" textpadding="8,0,0,0"/>
      <CheckBox name="BtnNewFeatures" width="180" height="24" selected="false" textcolor="#FF525252" selectedbkcolor="#FFD6E8FC" align="left" textpadding="8,0,0,0"/>
    </VerticalLayout>
    <HorizontalLayout height="60" inset="0,15,20,15" childpadding="10">
      <Control/>
      <Button name="BtnPrevious" width="88" height="30" bkcolor="#FF2D8CF0" textcolor="#FFFFFFFF" shortcut="P" showhtml="true"/>
      <Button name="BtnNext" width="88" height="30" bkcolor="#FF2D8CF0" textcolor="#FFFFFFFF" shortcut="N" showhtml="true"/>
      <Button name="BtnCancelOrFinish" width="88" height="30" bkcolor="#FFB4B4B4" textcolor="#FFFFFFFF" shortcut="C" showhtml="true"/>
    </HorizontalLayout>
  </VerticalLayout>
</Window>)";
