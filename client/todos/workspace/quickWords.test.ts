// @vitest-environment node
import { describe, expect, it } from 'vitest'
import { readQuickWords } from './quickWords'

// Wednesday 13 January 2027.
const TODAY = '2027-01-13'

describe('day and time words at the front of a quick-add line', () => {
  it.each([
    ['明天下午3点 写方案 #工作', { title: '写方案 #工作', day: '2027-01-14', time: '15:00' }],
    ['后天 上午9:30 体检', { title: '体检', day: '2027-01-15', time: '09:30' }],
    ['今晚8点半 跑步', { title: '跑步', day: '2027-01-13', time: '20:30' }],
    ['周三 交周报', { title: '交周报', day: '2027-01-13' }],
    ['周一 开会', { title: '开会', day: '2027-01-18' }],
    ['下周三下午两点 复盘', { title: '复盘', day: '2027-01-20', time: '14:00' }],
    ['1月2日 续签合同', { title: '续签合同', day: '2028-01-02' }],
    ['2月30日 不存在的日子', { title: '2月30日 不存在的日子' }],
    ['下午4点15 取快递', { title: '取快递', time: '16:15' }],
    ['读第3点 笔记', { title: '读第3点 笔记' }],
    ['明天', { title: '明天' }],
    ['  买牛奶  ', { title: '买牛奶' }],
  ])('%s', (line, words) => {
    expect(readQuickWords(line, TODAY)).toEqual(words)
  })
})
