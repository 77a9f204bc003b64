#pragma once

// The product's official pages and its sibling applications, as both other-tab menus open
// them. Their addresses, schemes and store pages are settings ("other.*").
namespace OtherTabLinks {

// The Facebook application's page of the product when it can be opened, else the page on
// Facebook's web site.
void openOfficialFacebook();
// The product's account page on Twitter's web site.
void openOfficialTwitter();
// The sibling application itself when it is installed, else its store page when one is
// set, else an alert that it is not available here.
void openCollage();
void openAlbum();

}  // namespace OtherTabLinks
