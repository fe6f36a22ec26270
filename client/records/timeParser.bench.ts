// Throughput of the sentence parser next to chrono-node's Chinese parser on the same lines.
// Run through bench/parser/run.sh, which turns passes per second into lines per second.
import * as chrono from 'chrono-node'
import { bench, describe } from 'vitest'
import { parseMultipleRecords, parseTimeRecord } from './timeParser'
import { addDaysToDate } from '@/core/time/timeZone'

// Lines as people type them into the capture box, valid and not.
const CORPUS = [
  '9:00-10:30 读书 #学习',
  '0900-1030 晨会 #工作/例会',
  '13:30-14:15 午休',
  '下午3点10到5点 开会 #工作/项目A',
  '晚上8点10分到9点半 跑步 #健康/跑步',
  '上午9点15分到11点半 写方案',
  '3点到5点 陪孩子写作业',
  '3点10到5点20 整理房间',
  '9:30 到 10:00 站会',
  '1.5小时 写周报 #工作',
  '读书1小时',
  '45分钟 冥想',
  '从9点30分开始2小时 复习英语 #学习/英语',
  '2330-0100 加班',
  '22:00-00:00 看书',
  '9:30 读书',
  '2026-11-05 09:12:33 - 2026-11-05 10:00:00 会议',
  '花了1小时 等车',
  '看电影2小时',
  '今天天气不错',
  '7:00-7:30 早餐 和家人一起',
  '19:00-20:00 健身 #健康',
  '14:00-16:00 客户拜访（外出）',
  '10:00-10:45 代码评审 #工作/项目A/评审',
]
const LINES = CORPUS.length
const TEXT = CORPUS.join('\n')
const DAY = '2026-11-05'
const OPTIONS = { timeZone: 'Asia/Shanghai', now: Date.parse('2026-11-05T10:15:00+08:00') }
const REFERENCE = new Date('2026-11-05T00:00:00+08:00')

// A different day on every pass keeps the zone's conversion cache from helping.
const DAYS = Array.from({ length: 20_000 }, (_, index) => addDaysToDate('1990-01-01', index))
let dayIndex = 0
let sink = 0

// Longer runs than the default, so that other work on the machine averages out.
const RUN = { time: 2000, warmupTime: 300 }

describe(`sentence parsing, ${LINES} lines per pass`, () => {
  bench(
    `velmoria parseTimeRecord, ${LINES} lines per pass`,
    () => {
      for (const line of CORPUS) sink += parseTimeRecord(line, DAY, OPTIONS).duration
    },
    RUN,
  )

  bench(
    `velmoria parseMultipleRecords on the joined text, ${LINES} lines per pass`,
    () => {
      sink += parseMultipleRecords(TEXT, DAY, OPTIONS).length
    },
    RUN,
  )

  bench(
    `velmoria parseTimeRecord on a new day every pass, ${LINES} lines per pass`,
    () => {
      const day = DAYS[dayIndex]
      dayIndex = (dayIndex + 1) % DAYS.length
      for (const line of CORPUS) sink += parseTimeRecord(line, day, OPTIONS).duration
    },
    RUN,
  )

  bench(
    `chrono-node zh, ${LINES} lines per pass`,
    () => {
      for (const line of CORPUS) sink += chrono.zh.parse(line, REFERENCE).length
    },
    RUN,
  )
})

export { sink }
