// bench_services: what the outside services cost a launch: drawing the game's icon at the sizes
// the window and the reminders use, and the first launch's three reminders kept in the database.
#include <benchmark/benchmark.h>

#include "platform/outside/LocalNotifications.h"
#include "platform/paint/Icon.h"
#include "platform/store/SettingsStore.h"
#include "services/NotificationManager.h"

namespace {

void BM_DrawIcon(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::vector<uint8_t> pixels = paint::DrawIcon(size);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_DrawIcon)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// Three channels registered, three reminders sent and their status asked, on an in-memory store
// (the file's fsyncs are the SettingsStore's, measured with it).
void BM_FirstLaunchReminders(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        store::SettingsStore settings;
        outside::LocalNotifications reminders(settings.database());
        state.ResumeTiming();
        for (int n = 1; n <= 3; ++n) {
            const outside::NotificationChannel channel = NotificationManager::Channel(n);
            reminders.RegisterChannel(channel);
            const int32_t id = reminders.SendNotification(
                NotificationManager::Reminder({2027, 3, 27 + n, 23, 30, 0}), channel.id);
            benchmark::DoNotOptimize(reminders.CheckScheduledNotificationStatus(id));
        }
    }
}
BENCHMARK(BM_FirstLaunchReminders)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
