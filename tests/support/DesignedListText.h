#pragma once
// The gift list file the program writes for its designed list without gifts.
#include <string>
#include <string_view>

inline constexpr std::string_view kDesignedListText = "object ListView1: TListView\r\n"
                                                      "  Left = 8\r\n"
                                                      "  Top = 40\r\n"
                                                      "  Width = 564\r\n"
                                                      "  Height = 209\r\n"
                                                      "  Columns = <\r\n"
                                                      "    item\r\n"
                                                      "      Caption = 'Geschenk'\r\n"
                                                      "      Width = 130\r\n"
                                                      "    end\r\n"
                                                      "    item\r\n"
                                                      "      Caption = 'F\xFC"
                                                      "r wen'\r\n"
                                                      "      Width = 90\r\n"
                                                      "    end\r\n"
                                                      "    item\r\n"
                                                      "      Caption = 'Schon besorgt'\r\n"
                                                      "      Width = 90\r\n"
                                                      "    end\r\n"
                                                      "    item\r\n"
                                                      "      Caption = 'Zu besorgen wo'\r\n"
                                                      "      Width = 100\r\n"
                                                      "    end\r\n"
                                                      "    item\r\n"
                                                      "      Caption = 'Info'\r\n"
                                                      "      Width = 100\r\n"
                                                      "    end\r\n"
                                                      "    item\r\n"
                                                      "      Caption = 'Preis'\r\n"
                                                      "    end>\r\n"
                                                      "  RowSelect = True\r\n"
                                                      "  TabOrder = 0\r\n"
                                                      "  ViewStyle = vsReport\r\n"
                                                      "end\r\n";

// The same text as a string, to append to and compare with.
inline const std::string kEmptyListText(kDesignedListText);
