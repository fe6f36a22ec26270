// The review notes and day themes that the record views' exports add to their records: the
// diary's readers, handed to the exporter (which cannot import the diary) when the client starts.
// They load with the first export, not with the page.
import { installExportDaySources } from '@/exports/daySources'

export function installApplicationExportSources(): void {
  installExportDaySources({
    async reviews(from, to) {
      const [{ dailyReviewsApi }, { reviewForExport }] = await Promise.all([
        import('@/diary/api'),
        import('@/diary/exportInput'),
      ])
      return (await dailyReviewsApi.getRange(from, to)).map(reviewForExport)
    },
    async themes(from, to) {
      const [{ dayThemeApi }, { themesForExport }] = await Promise.all([
        import('@/diary/api'),
        import('@/diary/exportInput'),
      ])
      const reply = await dayThemeApi.getRange(from, to)
      return reply.success ? themesForExport(reply.data) : {}
    },
  })
}
