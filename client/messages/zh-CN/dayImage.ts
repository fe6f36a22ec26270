import type { MessageTree } from '../types'

export default {
  dayImage: {
    open: '导出今日时间轴',
    title: '导出今日时间轴',
    themes: '背景主题',
    preview: '预览（手机版 9:16，长图自动延伸）',
    download: '下载图片',
    close: '关闭',
    failed: '图片生成失败，请重试。',
    theme: {
      light: '简约白',
      dark: '深色夜',
      warm: '暖纸棕',
      aurora: '极光紫',
      ocean: '海洋蓝',
      dotgrid: '网格纸',
      neon: '霓虹渐变',
    },
  },
} satisfies MessageTree
