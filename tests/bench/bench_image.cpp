// Image compiler speed on a large project (100 enabled slaves, each with 64 entries and 20 CoE
// objects, plus 250 OPC UA variables), against a bare pugixml parse of the same three files in
// the same run, with the parse options the compiler itself uses (rez::kImageParseOptions:
// pugixml's defaults, comments and the declaration, element texts kept in the elements).
//
// 100 such slaves need about 150 KB of bank 2, more than the 0x20000 bytes the device has below
// bank 3, so TImageCompiler::Build refuses that project before serializing. BM_Compile therefore
// runs the same steps as Build (every load, the seal and both serializers) without the room
// check; BM_Build runs the real Build on the largest project of this shape that fits (80 slaves).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "core/common/XmlFile.h"
#include "core/image/ProjectXml.h"
#include "core/image/USaveBincc.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

namespace fs = std::filesystem;

#ifdef __GLIBC__
// Keep freed memory in the process: otherwise every run of a multi-megabyte parse maps fresh
// pages and pays their faults, and which side pays more depends on the order of the runs.
const bool kKeepHeap = [] {
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  return true;
}();
#endif
using rez::TImageCompiler;

std::string Entry(int i, int pos) {
  return "<Entry><Original_Index>#x6000</Original_Index><Index>#x" + std::to_string(6000 + i / 16) +
         "</Index><SubIndex>#x" + std::to_string(i % 16 + 1) + "</SubIndex><Name>Channel " + std::to_string(i) +
         "</Name><Datatype>UINT</Datatype><Bit_Len>16</Bit_Len><Position>" + std::to_string(pos) +
         "</Position><StartBit>0</StartBit><Mnemonic>value " + std::to_string(i) + "</Mnemonic></Entry>";
}

std::string Pdo(const char* tag, int first, int count, int& pos) {
  std::string s = std::string("<") + tag +
                  "><Is_Slot>0</Is_Slot><Slot_Number>0</Slot_Number><Slot_Instance_Number>0</Slot_Instance_Number>"
                  "<Fixed>1</Fixed><Mandatory>1</Mandatory><Original_Index>#x1A00</Original_Index><Index>#x1A00</Index>"
                  "<Name>Channels</Name><Entry_List>";
  for (int i = 0; i < count; ++i) s += Entry(first + i, (pos += 2) % 2000);
  return s + "</Entry_List></" + tag + ">";
}

std::string Slave(int n) {
  int pos = n * 7;
  std::string s =
      "<EtherCAT_Device><ESI_FileName>Sample IO.xml</ESI_FileName><Vendor_Name>Sample</Vendor_Name>"
      "<Vendor_ID>0xE0000001</Vendor_ID><Info_References><Info_Reference>Modules.xml</Info_Reference></Info_References>"
      "<Device_Index>0</Device_Index><Enable>True</Enable><Device_Name>IO 64</Device_Name>"
      "<Product_Code>0x07D43052</Product_Code><Revision_Number>0x00100000</Revision_Number><Node_Address>" +
      std::to_string(1001 + n) +
      "</Node_Address><Mnemonic>station</Mnemonic><Alignment>0</Alignment><Slots_Conf/>"
      "<ProcessData_Conf><Start_Address_In>#x1100</Start_Address_In><Min_Size_In>0</Min_Size_In><Max_Size_In>128"
      "</Max_Size_In><Default_Size_In>64</Default_Size_In><Control_Byte_In>#x20</Control_Byte_In><Enable_In>1"
      "</Enable_In><Start_Address_Out>#x1180</Start_Address_Out><Min_Size_Out>0</Min_Size_Out><Max_Size_Out>128"
      "</Max_Size_Out><Default_Size_Out>64</Default_Size_Out><Control_Byte_Out>#x64</Control_Byte_Out><Enable_Out>1"
      "</Enable_Out></ProcessData_Conf><Mailbox_Conf><Start_Address_In>#x1080</Start_Address_In><Default_Size_In>128"
      "</Default_Size_In><Control_Byte_In>#x22</Control_Byte_In><Enable_In>1</Enable_In><Start_Address_Out>#x1000"
      "</Start_Address_Out><Default_Size_Out>128</Default_Size_Out><Control_Byte_Out>#x26</Control_Byte_Out>"
      "<Enable_Out>1</Enable_Out></Mailbox_Conf><PDO_Mapping><PDO_Mapping_Inputs><TxPdo><PDO_Map_Select>1"
      "</PDO_Map_Select><Entry_List>";
  for (int i = 0; i < 32; ++i) s += "<Entry><Removed>0</Removed></Entry>";
  s += "</Entry_List><Add_PDO_List/></TxPdo></PDO_Mapping_Inputs><PDO_Mapping_Outputs><RxPdo><PDO_Map_Select>1"
       "</PDO_Map_Select><Entry_List>";
  for (int i = 0; i < 32; ++i) s += "<Entry><Removed>0</Removed></Entry>";
  s += "</Entry_List><Add_PDO_List/></RxPdo></PDO_Mapping_Outputs></PDO_Mapping>";
  s += "<ProcessData_List_Input>" + Pdo("ProcessData_Input", 0, 32, pos) + "</ProcessData_List_Input>";
  s += "<ProcessData_List_Output>" + Pdo("ProcessData_Output", 32, 32, pos) + "</ProcessData_List_Output>";
  s += "<CoE><SdoInfo>true</SdoInfo><PdoAssign>true</PdoAssign><PdoConfig>true</PdoConfig><PdoUpload>false</PdoUpload>"
       "<CompleteAccess>true</CompleteAccess><SegmentedSdo>true</SegmentedSdo><DiagHistory/><SdoUploadWithMaxLength/>"
       "<TimeDistribution/><EdsFile>Sample IO.eds</EdsFile><DS402Channels/><CoE_Object_List>";
  for (int i = 0; i < 20; ++i) {
    int read = (pos += 2) % 2000, write = (pos += 2) % 2000;
    s += "<CoE_Object><Enable>1</Enable><Index>#x8000</Index><SubIndex>#x" + std::to_string(i + 1) +
         "</SubIndex><Name>Setting " + std::to_string(i) +
         "</Name><Type>UINT</Type><BitLength>16</BitLength><BitOffset>0</BitOffset><Access>rw</Access>"
         "<PositionRead>" + std::to_string(read) +
         "</PositionRead><BitAddressRead>0</BitAddressRead><TimeRead>1000</TimeRead><PositionWrite>" +
         std::to_string(write) +
         "</PositionWrite><BitAddressWrite>0</BitAddressWrite><OnChangeWrite>1</OnChangeWrite><OnCMDWrite>0"
         "</OnCMDWrite><OnTimerWrite>0</OnTimerWrite><TimeWrite>0</TimeWrite><Mnemonic/></CoE_Object>";
  }
  s += "</CoE_Object_List><InitCmd_List>";
  for (int i = 0; i < 4; ++i)
    s += "<InitCmd><Index>#x1C12</Index><SubIndex>" + std::to_string(i) + "</SubIndex><Data>0100</Data></InitCmd>";
  return s + "</InitCmd_List></CoE></EtherCAT_Device>";
}

const char* const kFiles[] = {"ParGen.xml", "OPC_UA_Server.xml", "EtherCAT_Master.xml"};

// One generated project per slave count, kept for the whole run and removed at its end.
struct Projects {
  std::map<int, fs::path> made;
  ~Projects() {
    std::error_code ec;
    for (auto& [n, dir] : made) fs::remove_all(dir, ec);
  }
};

const fs::path& Project(int slaves) {
  static Projects projects;
  auto& made = projects.made;
  auto it = made.find(slaves);
  if (it != made.end()) return it->second;
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("rez_bench_image_" + std::to_string(rd()) + "_" + std::to_string(slaves));
  fs::create_directories(dir / "bin");
  std::ofstream(dir / "ParGen.xml")
      << "<Par_Gen><Eth_Conn_Device_Name>zor4410</Eth_Conn_Device_Name><Eth_Conn_Enable_DNS>1</Eth_Conn_Enable_DNS>"
         "<NTP_Server_URL>ntp.example.test</NTP_Server_URL><NTP_Poll_Time>600</NTP_Poll_Time>"
         "<OPC_UA_Server_IP1>10</OPC_UA_Server_IP1><OPC_UA_Server_Port>4840</OPC_UA_Server_Port></Par_Gen>\n"
         "<!--SW_VERSION = 1.000-->\n";
  std::string opc = "<OPC_UA_Server><OPC_UA_Server_Variables>";
  for (int i = 0; i < 250; ++i)
    opc += "<row Enable=\"Y\" NodeType=\"Numeric\" Type=\"UInt16\" Position=\"" + std::to_string(i * 2) +
           "\" StartBit=\"0\" Length=\"2\" Name=\"Variable_" + std::to_string(i) +
           "\" ReadWrite=\"Read/Write\" Swap=\"N\" SwapWord=\"N\" SwapAll=\"N\" Mnemonic=\"\"/>";
  std::ofstream(dir / "OPC_UA_Server.xml") << opc << "</OPC_UA_Server_Variables></OPC_UA_Server>\n<!--SW_VERSION = 1.000-->\n";
  std::string ecat = "<EtherCAT_Master><EtherCAT_List_Devices>";
  for (int n = 0; n < slaves; ++n) ecat += Slave(n);
  std::ofstream(dir / "EtherCAT_Master.xml") << ecat << "</EtherCAT_List_Devices></EtherCAT_Master>";
  return made.emplace(slaves, dir).first->second;
}

// The baseline: pugixml parsing the three files with exactly the options the compiler parses
// them with (rez::kImageParseOptions).
void ParseOnly(const fs::path& dir, unsigned options = rez::kImageParseOptions) {
  for (const char* f : kFiles) {
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_file((dir / f).c_str(), options, pugi::encoding_auto);
    if (!r) throw std::runtime_error(r.description());
    benchmark::DoNotOptimize(doc.first_child());
  }
}

// Every step of TImageCompiler::Build except the device-room check of bank 2.
size_t Compile(const fs::path& dir, std::vector<uint8_t>& b1, std::vector<uint8_t>& b2, std::vector<uint8_t>& b3) {
  rez::TParGenBlock parGen;
  rez::TOPC_UA_Server2 opc;
  rez::TEtherCAT_Master_Image ecat;
  parGen.Reset();
  ecat.Reset();
  opc.Reset();
  if (parGen.Load(dir, opc)) throw std::runtime_error("ParGen.xml");
  parGen.SetU32(rez::bank1::kBank2Address, rez::kBank2Base);
  parGen.SetU32(rez::bank1::kBank3Address, rez::kBank3Base);
  if (opc.Load(dir, rez::kBank3Base)) throw std::runtime_error("OPC_UA_Server.xml");
  uint32_t slaves = 0;
  if (ecat.Load(dir, rez::kBank2Base, slaves)) throw std::runtime_error("EtherCAT_Master.xml");
  parGen.SetU32(rez::bank1::kSlaveCount, slaves);
  auto n1 = parGen.Seal(b1.data(), 0, b1.size() - 1);
  auto n2 = ecat.Serialize(b2.data(), 0, b2.size() - 1);
  auto n3 = opc.Serialize(b3.data(), 0, b3.size() - 1);
  if (!n1 || !n2 || !n3) throw std::runtime_error("serialize");
  return *n2;
}

void BM_ParseOnly(benchmark::State& state) {
  const fs::path& dir = Project(static_cast<int>(state.range(0)));
  for (auto _ : state) ParseOnly(dir);
}
BENCHMARK(BM_ParseOnly)->Arg(100)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_Compile(benchmark::State& state) {
  const fs::path& dir = Project(static_cast<int>(state.range(0)));
  std::vector<uint8_t> b1(rez::kBank1BufferSize), b2(rez::kBank2BufferSize), b3(rez::kBank3BufferSize);
  size_t bank2 = 0;
  for (auto _ : state) bank2 = Compile(dir, b1, b2, b3);
  state.counters["bank2_bytes"] = static_cast<double>(bank2);
}
BENCHMARK(BM_Compile)->Arg(100)->Arg(80)->Unit(benchmark::kMillisecond);

void BM_Build(benchmark::State& state) {
  const fs::path& dir = Project(static_cast<int>(state.range(0)));
  TImageCompiler c;
  for (auto _ : state)
    if (auto err = c.Build(dir)) state.SkipWithError(err->c_str());
  state.counters["bank2_bytes"] = static_cast<double>(c.Length(2));
}
BENCHMARK(BM_Build)->Arg(80)->Unit(benchmark::kMillisecond);

// Processor time of this thread: the machines these run on are shared, and wall time then
// mostly measures the neighbours.
double ThreadMs() {
#ifdef _WIN32
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
#else
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
#endif
}

// The ratio, measured on interleaved runs so that every side sees the same machine state; the
// order rotates, since whichever runs after another finds the memory it just freed. `ratio` is
// against the parse with the compiler's own options (rez::kImageParseOptions); `ratio_project`
// against the project readers' options without element texts kept in the elements
// (rez::kProjectParseOptions), a parse that builds a larger tree.
void BM_CompileToParseRatio(benchmark::State& state) {
  const fs::path& dir = Project(static_cast<int>(state.range(0)));
  std::vector<uint8_t> b1(rez::kBank1BufferSize), b2(rez::kBank2BufferSize), b3(rez::kBank3BufferSize);
  double ms[3] = {0, 0, 0};
  int first = 0;
  for (auto _ : state) {
    for (int step = 0; step < 3; ++step) {
      const int which = (first + step) % 3;
      double t0 = ThreadMs();
      if (which == 0)
        ParseOnly(dir);
      else if (which == 1)
        ParseOnly(dir, rez::kProjectParseOptions);
      else
        Compile(dir, b1, b2, b3);
      ms[which] += ThreadMs() - t0;
    }
    first = (first + 1) % 3;
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["parse_ms"] = ms[0] / n;
  state.counters["parse_project_ms"] = ms[1] / n;
  state.counters["compile_ms"] = ms[2] / n;
  state.counters["ratio"] = ms[2] / ms[0];
  state.counters["ratio_project"] = ms[2] / ms[1];
}
BENCHMARK(BM_CompileToParseRatio)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
