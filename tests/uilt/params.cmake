qv_add_gtest(NAME test_xml SOURCES test_xml.cpp LIBS uilt platform LABELS tsan)
qv_add_gtest(NAME test_user_xml SOURCES test_user_xml.cpp test_user_xml_save.cpp test_user_xml_import.cpp
             LIBS uilt platform LABELS tsan)
