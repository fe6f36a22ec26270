import type { MessageTree } from '../types'

// Texts of the day canvas added beside the record page's own.
export default {
  recordPage: {
    canvas: {
      orderAsc: '時間正序',
      orderDesc: '時間倒序',
      orderTitle: '切換時間軸方向：正序時 00:00 在上，倒序時 24:00 在上',
      details: '查看記錄詳情',
      moveLabel: '拖動調整',
      moveTitle: '拖動高亮框整體調整時間，時長不變；也可在彈框中修改起止時間。拖動時按 Esc 還原。',
      wake: '{time} 打卡',
      wakeStatus: '{time} 打卡 · 不計入記錄時長',
      liveRange: '{start} – {end} · {duration}',
      imageMark: '含圖片',
      linkMark: '已關聯待辦',
      lane: '時間畫布，可用方向鍵上下瀏覽',
    },
  },
} satisfies MessageTree
