/** A small export that shows the cases the writers get wrong: order of days, markup in records,
 * a themed day, a day without records and an entry taller than a page. Shared by the tests. */
import type { ExportInput } from './types'

const tallReview = Array.from(
  { length: 40 },
  (_, i) =>
    `<p>第${i + 1}段：清晨沿着河岸慢慢走了一圈，记下风的方向、树影的长短和路边早点摊的热气，回来以后把这些细节一一写进笔记里。</p>`,
).join('')

export function exportFixture(overrides: Partial<ExportInput> = {}): ExportInput {
  return {
    timeRecords: [
      // 9 May, 09:00–10:30 in Shanghai.
      {
        id: 1,
        start_time: '2026-05-09T01:00:00.000Z',
        end_time: '2026-05-09T02:30:00.000Z',
        content: '读书 <b>不是粗体</b>',
        tags: ['学习', '阅读'],
      },
      // 10 May, 14:00–15:00.
      {
        id: 2,
        start_time: '2026-05-10T06:00:00.000Z',
        end_time: '2026-05-10T07:00:00.000Z',
        content: '写周报 & 整理',
        tags: [],
      },
      // 8 May, 20:00–21:15.
      {
        id: 3,
        start_time: '2026-05-08T12:00:00.000Z',
        end_time: '2026-05-08T13:15:00.000Z',
        content: '夜跑五公里',
        tags: ['运动'],
      },
    ],
    reviews: [
      {
        date: '2026-05-09',
        content:
          '<h2>小结</h2><p>今天读完了<strong>第三章</strong>，写下 &lt;b&gt; 这样的字样。</p><script>alert(1)</script><p onclick="x()">散步一小时。</p><p><img src="/uploads/river.jpg" alt="河边的照片"></p>',
        plainContent: '小结 今天读完了第三章',
        wordCount: 24,
        createdAt: '2026-05-09T14:00:00.000Z',
        updatedAt: '2026-05-09T14:30:00.000Z',
      },
      {
        date: '2026-05-10',
        content: tallReview,
        plainContent: '第1段',
        wordCount: 2400,
        createdAt: '2026-05-10T14:00:00.000Z',
        updatedAt: '2026-05-10T14:00:00.000Z',
      },
    ],
    themes: { '2026-05-08': { theme: '第一次半马训练', level: 2 } },
    dateRange: '2026-05-08 ~ 2026-05-10',
    exportTime: '2026/5/11 08:00:00',
    totalRecords: 3,
    totalReviews: 2,
    timeZone: 'Asia/Shanghai',
    ...overrides,
  }
}
