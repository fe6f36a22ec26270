import type { MessageTree } from '../types'

export default {
  timeRecord: {
    store: {
      fetchFailed: '取得記錄失敗',
      saveFailed: '儲存記錄失敗',
      updateFailed: '更新記錄失敗',
      deleteFailed: '刪除記錄失敗',
      focusFailed: '專注記錄儲存失敗',
      sessionChanged: '帳號已切換，請重新開啟記錄後儲存。',
      rangeStale: '記錄或帳號已更新，請重新載入',
      badPaging: '記錄分頁資訊無效',
      incomplete: '記錄未完整載入，請重試',
    },
    location: {
      insecure: '定位需要透過 HTTPS 安全連線使用',
      unsupported: '目前瀏覽器不支援定位',
      denied: '定位權限未開啟，請在瀏覽器網址列中允許位置權限',
      unavailable: '暫時無法取得目前位置，請稍後重試',
      timeout: '取得位置逾時，請稍後重試',
      other: '暫時無法取得目前位置',
      recorded: '已記錄位置',
    },
  },
} satisfies MessageTree
